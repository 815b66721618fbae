// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/VoIPUtil.h"

#include "Platform/Foundation/Shared.h"
#include "support/FakeDeviceIdProvider.h"
#include "support/FakeDeviceInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A 40-character hex device id.
const QString kId = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// The fakes are declared before the ScopedShared members, so they are built before being installed
// and outlive their installation. Code under test reads model, version and id from them.
class VoIPUtilDevice : public ::testing::Test {
protected:
    FakeDeviceInfo device;
    FakeDeviceIdProvider ids;
    platform::ScopedShared<platform::DeviceInfo> useDevice{device};
    platform::ScopedShared<platform::DeviceIdProvider> useIds{ids};
};

TEST_F(VoIPUtilDevice, ClientAndDeviceTexts) {
    device.setModel(QStringLiteral("Linux x86_64"));
    device.setSystemVersion(QStringLiteral("6.1"));
    ids.setAnswers({kId});
    // The client text is a fixed prefix plus model and version.
    EXPECT_EQ(VoIPUtil::getClientInfo(),
              QStringLiteral("VuDOZAD For iOS V1.0.1.702@Linux x86_64 iOS 6.1"));
    // The device text is model, version, '*' and then the device id.
    EXPECT_EQ(VoIPUtil::getDevInfo(), QStringLiteral("Linux x86_64 iOS 6.1*") + kId);
}

// A null or empty first answer makes getDevID ask once more, never more than twice. The second
// answer is returned as it is.
TEST_F(VoIPUtilDevice, GetDevIDAsksOnceMoreAfterAnEmptyAnswer) {
    const struct {
        QStringList answers;
        QString result;
        int asked;
    } cases[] = {
        {{kId}, kId, 1},
        {{QString(), kId}, kId, 2},
        {{QStringLiteral(""), kId}, kId, 2},
        {{QString(), QStringLiteral("")}, QStringLiteral(""), 2},
        {{QString(), QString()}, QString(), 2},
    };
    for (const auto& c : cases) {
        ids.setAnswers(c.answers);
        const QString id = VoIPUtil::getDevID();
        EXPECT_EQ(id, c.result);
        // Null and empty stay distinct in the result.
        EXPECT_EQ(id.isNull(), c.result.isNull());
        EXPECT_EQ(ids.calls(), c.asked);
    }
}

// Versions compare numerically, so "10.2" is not before 7, though as text it sorts before "7.0". A
// non-numeric version such as "Linux" counts as before both thresholds.
TEST_F(VoIPUtilDevice, SystemVersionThresholds) {
    const struct {
        QString version;
        bool beforeSeven, beforeFive;
    } cases[] = {
        {"4.3.5", true, true},  {"6.1", true, false},  {"7.0", false, false},
        {"10.2", false, false}, {"Linux", true, true},
    };
    for (const auto& c : cases) {
        device.setSystemVersion(c.version);
        EXPECT_EQ(VoIPUtil::systemBeforeSeven(), c.beforeSeven) << c.version.toStdString();
        EXPECT_EQ(VoIPUtil::systemBeforeFive(), c.beforeFive) << c.version.toStdString();
    }
}

TEST_F(VoIPUtilDevice, FoldersAreThisUsersDataAndTheExecutables) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // The test environment must set XDG_DATA_HOME.
    ASSERT_FALSE(data.isEmpty());
    EXPECT_TRUE(VoIPUtil::documentFolder().startsWith(data + u'/'))
        << VoIPUtil::documentFolder().toStdString();
    // bundleFolder is the directory that holds the running executable.
    EXPECT_TRUE(QFileInfo::exists(VoIPUtil::bundleFolder() + u'/' +
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

} // namespace
