// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/VoIPTools/UConfig.h"

#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TempUserDefaults.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("s3cret-Pa55");

// UConfig keeps the password cached in static memory, so SetUp and TearDown both drop it and no
// test inherits another's. defaults and store give each test its own settings file and credential
// store, and useStore makes store the shared one while the fixture lives.
class UConfigTest : public ::testing::Test {
protected:
    void SetUp() override { UConfig::forgetCachedPasswordForTesting(); }
    void TearDown() override { UConfig::forgetCachedPasswordForTesting(); }

    QByteArray settingsFile() const {
        QFile file(platform::UserDefaults::shared().path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempUserDefaults defaults;
    InMemoryCredentialStore store;
    platform::ScopedShared<platform::CredentialStore> useStore{store};
};

// hasUserInfo needs both a non-empty number and a non-empty password. An empty password counts as
// none, and emptying the number again turns the result false.
TEST_F(UConfigTest, StoredAccountNeedsNumberAndPassword) {
    EXPECT_FALSE(UConfig::hasUserInfo());
    UConfig::setUNumber(QStringLiteral("9501312345678"));
    EXPECT_FALSE(UConfig::hasUserInfo());
    UConfig::setPassword(QStringLiteral(""));
    EXPECT_FALSE(UConfig::hasUserInfo());
    UConfig::setPassword(kPassword);
    EXPECT_TRUE(UConfig::hasUserInfo());
    UConfig::setUNumber(QStringLiteral(""));
    EXPECT_FALSE(UConfig::hasUserInfo());
}

TEST_F(UConfigTest, PasswordLivesInTheCredentialStoreOnly) {
    UConfig::setUID(QStringLiteral("u-77"));
    UConfig::setUNumber(QStringLiteral("9501312345678"));
    UConfig::setPNumber(QStringLiteral("13800138000"));
    UConfig::setPassword(kPassword);
    // Flushes the settings to disk so settingsFile reads what was written.
    platform::UserDefaults::shared().synchronize();

    EXPECT_EQ(store.lookup(QStringLiteral("KPassword")), kPassword);
    const QByteArray file = settingsFile();
    EXPECT_TRUE(file.contains("9501312345678"));
    EXPECT_FALSE(file.contains(kPassword.toUtf8()));

    // Read from the store once, then from memory.
    UConfig::forgetCachedPasswordForTesting();
    // With the cache dropped, the first read comes from the store and is then kept in memory.
    // Removing the store entry afterwards therefore does not change the next result.
    EXPECT_EQ(UConfig::getPassword(), kPassword);
    store.remove(QStringLiteral("KPassword"));
    EXPECT_EQ(UConfig::getPassword(), kPassword);
}

TEST_F(UConfigTest, ClearConfigsForgetsTheAccountButKeepsTheLoginName) {
    UConfig::setUID(QStringLiteral("u-77"));
    UConfig::setUNumber(QStringLiteral("9501312345678"));
    UConfig::setPNumber(QStringLiteral("13800138000"));
    UConfig::setPassword(kPassword);
    UConfig::saveZLUser();
    const QVariantMap payState{{QStringLiteral("freeTime"), QStringLiteral("20")}};
    UConfig::setSavePayState(payState);

    // clearConfigs drops the number, the phone number and the password, from the store too. It
    // keeps the UID, the userName that saveZLUser wrote from the phone number, and the pay state.
    UConfig::clearConfigs();

    EXPECT_FALSE(UConfig::hasUserInfo());
    EXPECT_TRUE(UConfig::getUNumber().isNull());
    EXPECT_TRUE(UConfig::getPNumber().isNull());
    EXPECT_TRUE(UConfig::getPassword().isNull());
    EXPECT_TRUE(store.lookup(QStringLiteral("KPassword")).isNull());
    EXPECT_EQ(UConfig::getUID(), QStringLiteral("u-77"));
    EXPECT_EQ(platform::UserDefaults::shared().stringForKey(QStringLiteral("userName")),
              QStringLiteral("13800138000"));
    EXPECT_EQ(UConfig::getPayState(), payState);
    // The number is gone from the settings file as well, not only from memory.
    EXPECT_FALSE(settingsFile().contains("9501312345678"));
}

TEST_F(UConfigTest, ColorForwardsToUtil) {
    EXPECT_EQ(UConfig::colorWithHexString(QStringLiteral("#ffa200")),
              QColor::fromRgbF(1.0, 0xa2 / 255.0, 0.0, 1.0));
}

} // namespace
