// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Analytics/FileAnalytics.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads the log as JSON Lines, one object per non-empty line. A file that cannot be opened gives
// an empty list, which then fails the size checks instead of crashing.
QList<QJsonObject> records(const QString& path) {
    QFile file(path);
    QList<QJsonObject> list;
    if (!file.open(QIODevice::ReadOnly))
        return list;
    // The newline ending the last record leaves an empty final piece after split; the check below
    // drops it.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            list << QJsonDocument::fromJson(line).object();
    }
    return list;
}

TEST(FileAnalyticsTest, EventsStayOnThisMachineOwnerOnlyAndWithoutTheKey) {
    QTemporaryDir dir;
    // The "sub" folder does not exist yet, so FileAnalytics has to create it before its first
    // write.
    const QString path = dir.filePath("sub/analytics.log");
    platform::FileAnalytics analytics(path);
    analytics.setCrashReportEnabled(true);
    analytics.startWithAppkey("app-key-4711", "linux");
    analytics.event("bottomNav", "clickContacts");
    analytics.event("share", "weixin", {{"scene", 1}});
    EXPECT_TRUE(analytics.isCrashReportEnabled());

    const QList<QJsonObject> lines = records(path);
    // Index 1 is the start record carrying the channel. Indexes 2 and 3 are the two events in call
    // order. The raw check below requires that the app key never reaches the file.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1]["channel"].toString(), "linux");
    EXPECT_EQ(lines[2]["event"].toString(), "bottomNav");
    EXPECT_EQ(lines[2]["label"].toString(), "clickContacts");
    EXPECT_EQ(lines[3]["attributes"].toObject()["scene"].toInt(), 1);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("app-key-4711"));
    // The mode must be exactly owner read/write. Qt also reports the ReadUser/WriteUser bits when
    // the current user owns the file.
    EXPECT_EQ(QFileInfo(path).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// A file left with mode 0604 must keep its old record, gain the new event after it, and lose the
// other-read bit.
TEST(FileAnalyticsTest, AnExistingLooseFileIsTightenedAndAppendedTo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("analytics.log");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("{\"event\":\"old\",\"label\":\"x\"}\n");
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    platform::FileAnalytics(path).event("recentCalls", "clickDialbar");
    EXPECT_EQ(records(path).size(), 2);
    EXPECT_FALSE(QFileInfo(path).permissions() & QFile::ReadOther);
}

TEST(FileAnalyticsTest, TheDefaultFileIsInTheApplicationDataFolder) {
    EXPECT_EQ(platform::FileAnalytics::defaultPath(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/analytics.log");
}

} // namespace
