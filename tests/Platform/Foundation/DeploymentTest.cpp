// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Shared.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::Deployment;

namespace {

// The key with a slash and spaces shows that keys are looked up whole. The signing key's value is
// the text that must never show up in any log.
const QVariantMap kValues = {
    {"sip.primaryHost", "sip.example.test"},
    {"sip.port", 6061},
    {"account.signingKey", "made-up-signing-key"},
    {"URLConfig.prdHost", "api.example.test"},
    {"odd/key with space", "whole"},
};

// Writes the bytes (by default kValues as a property list) and only then sets the mode, so a
// read-only mode cannot stop the write; returns the file's path.
QString writeDeployment(const QTemporaryDir& dir, QFile::Permissions permissions,
                        const QByteArray& bytes = platform::PropertyList::write(kValues)) {
    const QString path = dir.filePath("deployment.plist");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.close();
    QFile::setPermissions(path, permissions);
    return path;
}

// Mode 0600, the mode a deployment file loads with silently.
constexpr QFile::Permissions kOwner = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

TEST(Deployment, ReadsWholeKeysAndNeverLogsASecret) {
    QTemporaryDir dir;
    LogCapture log;
    const Deployment deployment(writeDeployment(dir, kOwner));
    ASSERT_TRUE(deployment.isLoaded());
    EXPECT_EQ(deployment.string("sip.primaryHost"), "sip.example.test");
    // value() keeps the stored integer type, while string() turns the same value into "6061".
    EXPECT_EQ(deployment.value("sip.port"), 6061);
    EXPECT_EQ(deployment.string("sip.port"), "6061");
    EXPECT_EQ(deployment.string("URLConfig.prdHost"), "api.example.test");
    EXPECT_EQ(deployment.string("odd/key with space"), "whole");
    EXPECT_EQ(deployment.secret("account.signingKey"), "made-up-signing-key");
    // Reading present keys, the secret included, logs nothing at all.
    EXPECT_TRUE(log.lines().isEmpty());

    // A missing key is reported once, by name only.
    EXPECT_FALSE(deployment.value("xmpp.domain").isValid());
    // secret() of a missing key is a null QString.
    EXPECT_TRUE(deployment.secret("xmpp.domain").isNull());
    EXPECT_EQ(log.lines().filter("xmpp.domain").size(), 1);
    // value() and secret() asked for the same missing key give one warning between them.
    EXPECT_EQ(log.lines().filter(" W ").size(), 1);
    // A missing optional key too, but at info level: it is no warning.
    EXPECT_FALSE(deployment.optionalValue("media.soundLatency").isValid());
    // The second optionalValue() call for the same key adds no log line.
    EXPECT_FALSE(deployment.optionalValue("media.soundLatency").isValid());
    const QStringList optional = log.lines().filter("media.soundLatency");
    ASSERT_EQ(optional.size(), 1);
    EXPECT_TRUE(optional[0].contains(" I ")) << qPrintable(optional[0]);
    // For a present key optionalValue() returns the value just as value() does.
    EXPECT_EQ(deployment.optionalValue("sip.primaryHost"), "sip.example.test");
    log.expectNeverContains("made-up-signing-key");
}

// File modes: group or other write refuses the file, while other read only warns. Folder modes:
// other read is fine, but group or other write refuses. A file or folder owned by another user is
// refused.
TEST(Deployment, PermissionsOwnersAndBadFiles) {
    struct Row {
        const char* name;
        QFile::Permissions permissions;
        QByteArray bytes;
        bool loaded;
        const char* logged; // with the path
        // The folder's mode, 0700 unless the row says otherwise.
        QFile::Permissions folder = kOwner | QFile::ExeOwner;
        int fileOwner = -1;   // a uid given to the file, -1 to keep the user's
        int folderOwner = -1; // the same for its folder
    };
    const QByteArray good = platform::PropertyList::write(kValues);
    // Mode 0705: others may list and enter the folder but not write to it.
    constexpr QFile::Permissions kOpenFolder =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    // uid handed to chown for the rows that need another owner.
    constexpr int kSomeoneElse = 65534;
    const Row rows[] = {
        {"owner only", kOwner, good, true, nullptr},
        {"readable by others: warned", kOwner | QFile::ReadGroup | QFile::ReadOther, good, true,
         "readable by group or others"},
        {"writable by group: refused", kOwner | QFile::ReadGroup | QFile::WriteGroup, good, false,
         "writable by group or others"},
        {"writable by others: refused", kOwner | QFile::WriteOther, good, false,
         "writable by group or others"},
        {"not a property list", kOwner, "<plist><dict><key>a</key>\n</plist>", false, ":2:"},
        {"not a dictionary", kOwner, "<plist><array/></plist>", false, "not a dictionary"},
        {"folder readable by others: used", kOwner, good, true, nullptr, kOpenFolder},
        {"folder writable by group: refused", kOwner, good, false,
         "in a folder writable by group or others", kOpenFolder | QFile::WriteGroup},
        {"folder writable by others: refused", kOwner, good, false,
         "in a folder writable by group or others", kOpenFolder | QFile::WriteOther},
        {"file owned by another user: refused", kOwner | QFile::ReadOther, good, false,
         "owned by another user", kOpenFolder, kSomeoneElse},
        {"folder owned by another user: refused", kOwner, good, false,
         "in a folder owned by another user", kOpenFolder, -1, kSomeoneElse},
    };
    QStringList notChecked; // the rows only root can set up
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = writeDeployment(dir, row.permissions, row.bytes);
        // The folder's mode is set after the file is written, so a narrow folder mode cannot get
        // in the way of writing it.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), row.folder));
        // Another owner can be given only by root.
        const bool chowned =
            (row.fileOwner < 0 || ::chown(QFile::encodeName(path), row.fileOwner, -1) == 0) &&
            (row.folderOwner < 0 ||
             ::chown(QFile::encodeName(dir.path()), row.folderOwner, -1) == 0);
        // Rows that need root are recorded and skipped; the GTEST_SKIP below names them, so a
        // non-root run does not look fully checked.
        if (!chowned) {
            notChecked.append(row.name);
            continue;
        }
        LogCapture log;
        const Deployment deployment(path);
        EXPECT_EQ(deployment.isLoaded(), row.loaded);
        // A refused file yields null strings; a loaded one gives the value.
        EXPECT_EQ(deployment.string("sip.primaryHost").isNull(), !row.loaded);
        if (row.logged) {
            // Both the path and the reason must appear in the log.
            EXPECT_TRUE(log.contains(path)) << log.lines().join("\n").toStdString();
            EXPECT_TRUE(log.contains(row.logged)) << log.lines().join("\n").toStdString();
        }
        log.expectNeverContains("made-up-signing-key");
        QFile::setPermissions(dir.path(), kOwner | QFile::ExeOwner); // so it can be removed
    }
    if (!notChecked.isEmpty())
        GTEST_SKIP() << "only root can give a file away: " << notChecked.join(", ").toStdString();
}

// A deployment file reached through a symbolic link is judged as ssh judges it: the target's
// own mode and owner, and the folder it really lies in as well as the link's.
TEST(Deployment, LinkedFileIsJudgedByItsTargetAndTheTargetsFolder) {
    // target is the linked file's own mode and targetFolder the mode of the folder it really lies
    // in; the link's own folder is always private.
    struct Row {
        const char* name;
        QFile::Permissions target;
        QFile::Permissions targetFolder;
        bool loaded;
        const char* logged;
    };
    constexpr QFile::Permissions kPrivateFolder = kOwner | QFile::ExeOwner;
    const Row rows[] = {
        {"private target in a private folder", kOwner, kPrivateFolder, true, nullptr},
        {"target writable by others", kOwner | QFile::WriteOther, kPrivateFolder, false,
         "writable by group or others"},
        {"target's folder writable by group", kOwner,
         kPrivateFolder | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup, false,
         "in a folder writable by group or others"},
        {"target's folder writable by others", kOwner,
         kPrivateFolder | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther, false,
         "in a folder writable by group or others"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir linkDir;
        QTemporaryDir targetDir;
        const QString target = writeDeployment(targetDir, row.target);
        const QString link = linkDir.filePath("deployment.plist");
        // QFile::link(target, link) creates `link` pointing at `target`.
        ASSERT_TRUE(QFile::link(target, link));
        ASSERT_TRUE(QFile::setPermissions(linkDir.path(), kPrivateFolder));
        ASSERT_TRUE(QFile::setPermissions(targetDir.path(), row.targetFolder));
        LogCapture log;
        const Deployment deployment(link);
        EXPECT_EQ(deployment.isLoaded(), row.loaded);
        if (row.logged) {
            EXPECT_TRUE(log.contains(link)) << log.lines().join("\n").toStdString();
            EXPECT_TRUE(log.contains(row.logged)) << log.lines().join("\n").toStdString();
        }
        // When the target file itself is private, the refusal can only come from the target's
        // folder, so the log must name that folder and not the link's.
        if (!row.loaded && row.target == kOwner) {
            EXPECT_TRUE(log.contains(targetDir.path())) << log.lines().join("\n").toStdString();
        }
        log.expectNeverContains("made-up-signing-key");
        // Restores the target folder so QTemporaryDir can delete it.
        QFile::setPermissions(targetDir.path(), kPrivateFolder);
    }
}

// Behind a chain of links every link's folder counts, not only the first and the last: whoever
// may write a folder holding a link on the way could point it elsewhere. Relative links resolve
// from their own folder.
TEST(Deployment, EveryFolderOfALinkChainIsJudged) {
    constexpr QFile::Permissions kPrivateFolder = kOwner | QFile::ExeOwner;
    const struct {
        const char* name;
        QFile::Permissions middleFolder;
        bool relative;
        bool loaded;
    } rows[] = {
        {"absolute links, private folders", kPrivateFolder, false, true},
        {"relative links, private folders", kPrivateFolder, true, true},
        {"the middle link's folder writable by group", kPrivateFolder | QFile::WriteGroup, false,
         false},
        {"the middle link's folder writable by others", kPrivateFolder | QFile::WriteOther, true,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        // The layout is root/first, root/middle and root/target; the chain runs first → middle →
        // target file.
        ASSERT_TRUE(QDir(root.path()).mkpath("first") && QDir(root.path()).mkpath("middle") &&
                    QDir(root.path()).mkpath("target"));
        // The target file lies one level deeper, in a random subfolder of root/target, and both of
        // those folders are made private below.
        QTemporaryDir targetDir(root.filePath("target/XXXXXX"));
        const QString target = writeDeployment(targetDir, kOwner);
        const QString middle = root.filePath("middle/deployment.plist");
        const QString first = root.filePath("first/deployment.plist");
        // For relative rows the middle link holds a path from the middle folder to the target.
        const QString toTarget =
            row.relative ? QDir(root.filePath("middle")).relativeFilePath(target) : target;
        ASSERT_TRUE(QFile::link(toTarget, middle));
        // The relative form "../middle/deployment.plist" only works if it is resolved from first's
        // own folder.
        ASSERT_TRUE(QFile::link(row.relative ? "../middle/deployment.plist" : middle, first));
        for (const char* folder : {"first", "target"})
            ASSERT_TRUE(QFile::setPermissions(root.filePath(folder), kPrivateFolder));
        ASSERT_TRUE(QFile::setPermissions(targetDir.path(), kPrivateFolder));
        // Only the middle folder varies, so any refusal must come from the middle link's folder.
        ASSERT_TRUE(QFile::setPermissions(root.filePath("middle"), row.middleFolder));
        LogCapture log;
        const Deployment deployment(first);
        EXPECT_EQ(deployment.isLoaded(), row.loaded) << log.lines().join("\n").toStdString();
        if (!row.loaded) {
            EXPECT_TRUE(log.contains("in a folder writable by group or others"));
            // The log must name the open middle folder, not the first or the target folder.
            EXPECT_TRUE(log.contains(root.filePath("middle")));
        }
        log.expectNeverContains("made-up-signing-key");
        // Restores the middle folder so it can be removed.
        QFile::setPermissions(root.filePath("middle"), kPrivateFolder);
    }
}

// A link that leads nowhere, or round in a circle, is a missing file: not loaded.
TEST(Deployment, DanglingAndCircularLinksAreNotLoaded) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(dir.filePath("gone.plist"), dir.filePath("dangling.plist")));
    ASSERT_TRUE(QFile::link(dir.filePath("b.plist"), dir.filePath("a.plist")));
    ASSERT_TRUE(QFile::link(dir.filePath("a.plist"), dir.filePath("b.plist")));
    // "a.plist" starts the a → b → a circle; the dangling link points at a file that was never
    // made.
    for (const char* name : {"dangling.plist", "a.plist"}) {
        SCOPED_TRACE(name);
        const Deployment deployment(dir.filePath(name));
        EXPECT_FALSE(deployment.isLoaded());
    }
}

TEST(Deployment, MissingFileAndTheDefaultPath) {
    QTemporaryDir dir;
    LogCapture log;
    const QString missing = dir.filePath("none.plist");
    const Deployment deployment(missing);
    EXPECT_FALSE(deployment.isLoaded());
    EXPECT_TRUE(deployment.secret("account.signingKey").isNull());
    deployment.secret("account.signingKey");
    // Constructing with a missing file logs nothing. The two secret() calls for one missing key
    // add a single line, which names the key.
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains("account.signingKey"));

    // DKVOIP_DEPLOYMENT, when set, is taken as the default path unchanged.
    qputenv("DKVOIP_DEPLOYMENT", QFile::encodeName(missing));
    EXPECT_EQ(Deployment::defaultPath(), missing);
    qunsetenv("DKVOIP_DEPLOYMENT");
    // With the variable unset, the default is dkvoip/deployment.plist under XDG_CONFIG_HOME.
    EXPECT_EQ(Deployment::defaultPath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + "/dkvoip/deployment.plist");

    Deployment replacement(missing);
    // For the lifetime of `scope`, Deployment::shared() returns `replacement`.
    platform::ScopedShared<Deployment> scope(replacement);
    EXPECT_EQ(&Deployment::shared(), &replacement);
}

// Keys are whole "area.name" texts (a value may itself be a dictionary where a setting is one),
// and the README's "Deployment keys" table lists every one of them.
TEST(Deployment, EveryShippedTestKeyIsListedInTheReadme) {
    platform::PropertyListError error;
    // Reads the deployment file this test build ships, as named by the macro.
    const QVariant root = platform::PropertyList::readFile(DK_TEST_DEPLOYMENT_FILE, &error);
    ASSERT_EQ(root.typeId(), QMetaType::QVariantMap) << error.message.toStdString();
    QFile readme(DK_README_FILE);
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString table = QString::fromUtf8(readme.readAll());
    const QVariantMap values = root.toMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Every top-level key has the "area.name" form, and the README must hold a table row
        // starting "| `key` |" for it.
        EXPECT_TRUE(it.key().contains(u'.')) << it.key().toStdString();
        EXPECT_TRUE(table.contains(QStringLiteral("| `%1` |").arg(it.key())))
            << it.key().toStdString() << " has no row in the README's deployment keys";
    }
}
