// SPDX-License-Identifier: GPL-3.0-or-later
// Every store of the user's data, made on a fresh start under the usual umask 022 from its
// default path, is owner-only (files 0600, folders 0700); a file or folder found open to others
// is narrowed when the store opens it again.
#include "DKVoip/Public/Database/DKDatabase.h"
#include "Platform/AddressBook/RecordIdMap.h"
#include "Platform/AddressBook/VCardDirectoryAddressBook.h"
#include "Platform/Analytics/FileAnalytics.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Sharing/ShareOutbox.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct Store {
    const char* name;
    std::function<QString()> path; // its default path
    std::function<void()> useOnce; // opens it from that path and writes to it
};

const Store kStores[] = {
    {"settings", [] { return platform::UserDefaults::defaultPath(); },
     [] {
         platform::UserDefaults defaults(platform::UserDefaults::defaultPath());
         defaults.setValue(QStringLiteral("kUserNumber"), QStringLiteral("13800000000"));
         defaults.synchronize();
     }},
    {"call history", [] { return DKDatabase::defaultPath(); },
     [] {
         ZLCall call;
         call.address = QStringLiteral("13800000000");
         DKDatabase::open(DKDatabase::defaultPath())->addCall(call);
     }},
    {"address-book id map", [] { return platform::VCardDirectoryAddressBook::defaultIdMapPath(); },
     [] {
         platform::RecordIdMap ids(platform::VCardDirectoryAddressBook::defaultIdMapPath());
         ids.idFor(QStringLiteral("uid:%1").arg(QDateTime::currentMSecsSinceEpoch()));
         ids.save();
     }},
    {"analytics log", [] { return platform::FileAnalytics::defaultPath(); },
     [] { platform::FileAnalytics().event(QStringLiteral("start"), QStringLiteral("test")); }},
    {"share outbox", [] { return platform::ShareOutbox::defaultPath(); },
     [] { platform::ShareOutbox().issue(QStringLiteral("wechat"), QStringLiteral("send"), {}); }},
};

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Points the user's configuration and data folders at `root` (not yet made) for its lifetime,
// under umask 022.
class FreshHome {
public:
    explicit FreshHome(const QString& root)
        : oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldData_(qgetenv("XDG_DATA_HOME")),
          oldMask_(::umask(022)) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
    }
    ~FreshHome() {
        ::umask(oldMask_);
        qputenv("XDG_CONFIG_HOME", oldConfig_);
        qputenv("XDG_DATA_HOME", oldData_);
    }

private:
    QByteArray oldConfig_;
    QByteArray oldData_;
    mode_t oldMask_;
};

// Every folder from `root` down to the file's, each with its mode.
QStringList foldersBetween(const QString& root, const QString& file) {
    QStringList folders;
    for (QString dir = QFileInfo(file).absolutePath(); dir.startsWith(root + "/");
         dir = QFileInfo(dir).absolutePath())
        folders << dir;
    return folders;
}

// Each store in turn, under a home that does not exist yet.
class PrivateFiles : public testing::Test {
protected:
    QTemporaryDir dir;
    const QString root = dir.path() + "/home";
    const FreshHome home{root};
};

} // namespace

TEST_F(PrivateFiles, AFreshStartMakesEveryStoreOwnerOnly) {
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.name);
        store.useOnce();
        const QString path = store.path();
        ASSERT_TRUE(path.startsWith(root)) << path.toStdString();
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(modeOf(path), 0600u) << path.toStdString();
        for (const QString& folder : foldersBetween(root, path))
            EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    }
}

TEST_F(PrivateFiles, AStoreFoundOpenToOthersIsNarrowedWhenOpenedAgain) {
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.name);
        store.useOnce();
        const QString path = store.path();
        const QString folder = QFileInfo(path).absolutePath();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        store.useOnce();
        EXPECT_EQ(modeOf(path), 0600u) << path.toStdString();
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    }
}
