// SPDX-License-Identifier: GPL-3.0-or-later
// Settings that cannot be saved or read are never lost silently: each failure is logged once
// with the path and the reason, and the values stay in memory.
#include "Platform/Foundation/UserDefaults.h"
#include "support/FilePermissionsBinding.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kKey = QStringLiteral("kUserNumber");
const QString kNumber = QStringLiteral("13800000000");

// A folder where nothing more can be written: a small filesystem filled up (as root, who may
// mount one), else a folder without write permission, which binds a root test thread too
// while it lives.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& path) : path_(path) {
        QDir().mkpath(path_);
        if (::geteuid() == 0)
            mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0,
                               "size=64k,mode=0700") == 0;
        if (mounted_) {
            fill();
            return;
        }
        permissions_.emplace();
        readOnly_ = permissions_->isActive() &&
                    QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~UnwritableFolder() {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
        if (readOnly_)
            QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool isReady() const { return mounted_ || readOnly_; }
    // The reason the save must give.
    QString reason() const {
        return mounted_ ? QStringLiteral("No space left on device")
                        : QStringLiteral("its folder is not writable");
    }
    // Makes room again (on the small filesystem only).
    bool makeRoom() { return mounted_ && QFile::remove(path_ + "/filler"); }

private:
    void fill() {
        QFile filler(path_ + "/filler");
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    QString path_;
    std::optional<FilePermissionsBinding> permissions_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

} // namespace

// Qt's hook table, told of every object's destruction (its debugging tools' entry point).
extern quintptr qtHookData[];

namespace {

// While it lives, counts the objects freed on a thread other than their own.
class ForeignFrees {
public:
    static constexpr int kRemoveObjectHook = 4;
    ForeignFrees() : previous_(qtHookData[kRemoveObjectHook]) {
        count_ = 0;
        qtHookData[kRemoveObjectHook] = reinterpret_cast<quintptr>(&onFree);
    }
    ~ForeignFrees() { qtHookData[kRemoveObjectHook] = previous_; }
    int count() const { return count_; }

private:
    static void onFree(QObject* object) {
        if (object->thread() != QThread::currentThread())
            ++count_;
    }
    static inline std::atomic<int> count_{0};
    quintptr previous_;
};

int linesWith(const LogCapture& log, const QString& part) {
    return int(log.lines().filter(part).size());
}

} // namespace

TEST(UserDefaultsSaveFailure, AFullOrReadOnlyFolderLogsEachFailureOnceAndKeepsTheValues) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("settings");
    const QString path = folder + "/dkvoip.plist";
    auto unwritable = std::make_unique<UnwritableFolder>(folder);
    if (!unwritable->isReady())
        GTEST_SKIP() << "no way to make an unwritable folder here";
    LogCapture log;
    platform::UserDefaults defaults(path);
    defaults.setValue(kKey, kNumber);
    EXPECT_FALSE(defaults.synchronize());
    defaults.setValue(kKey, kNumber + "1");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(linesWith(log, "could not be saved"), 1) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains(path));
    EXPECT_TRUE(log.contains(unwritable->reason())) << log.lines().join("\n").toStdString();
    EXPECT_EQ(defaults.stringForKey(kKey), kNumber + "1") << "kept in memory";

    if (unwritable->makeRoom()) {
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_EQ(platform::UserDefaults(path).stringForKey(kKey), kNumber + "1");
    }
}

TEST(UserDefaultsSaveFailure, ASettingsPathThatIsAFolderIsNamedWhenReadAndWhenSaved) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dkvoip.plist");
    ASSERT_TRUE(QDir().mkpath(path));
    LogCapture log;
    platform::UserDefaults defaults(path);
    EXPECT_EQ(linesWith(log, "cannot be read: it is a folder"), 1)
        << log.lines().join("\n").toStdString();
    defaults.setValue(kKey, kNumber);
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(linesWith(log, "could not be saved: it is a folder"), 1)
        << log.lines().join("\n").toStdString();
    EXPECT_EQ(defaults.stringForKey(kKey), kNumber);
    for (const QString& line : log.lines().filter("settings file"))
        EXPECT_TRUE(line.contains(path)) << line.toStdString();
}

TEST(UserDefaultsSaveFailure, AnUnreadableFileIsNamedOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dkvoip.plist");
    {
        platform::UserDefaults before(path);
        before.setValue(kKey, kNumber);
        ASSERT_TRUE(before.synchronize());
    }
    ASSERT_TRUE(QFile::setPermissions(path, {}));
    const FilePermissionsBinding permissions;
    if (!permissions.isActive())
        GTEST_SKIP() << "root cannot give up reading every file here";
    LogCapture log;
    platform::UserDefaults defaults(path);
    EXPECT_EQ(linesWith(log, "cannot be read"), 1) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(UserDefaultsSaveFailure, ASaveAfterAFailureOnAnotherThreadFreesNothingOfTheMainThread) {
    // The engine thread saves during a failover: the settings object it replaces belongs to
    // the main thread, which may be delivering its delayed write at that moment.
    QTemporaryDir dir;
    const QString path = dir.filePath("dkvoip.plist");
    ASSERT_TRUE(QDir().mkpath(path)); // every save fails
    LogCapture log;
    platform::UserDefaults defaults(path);
    defaults.setValue(kKey, kNumber);
    EXPECT_FALSE(defaults.synchronize());
    {
        ForeignFrees frees;
        std::thread engine([&] {
            defaults.setValue(kKey, kNumber + "1");
            EXPECT_FALSE(defaults.synchronize());
        });
        engine.join();
        EXPECT_EQ(frees.count(), 0);
        QCoreApplication::sendPostedEvents(); // the replaced object is freed here
        EXPECT_EQ(frees.count(), 0);
    }
    EXPECT_EQ(defaults.stringForKey(kKey), kNumber + "1");
}
