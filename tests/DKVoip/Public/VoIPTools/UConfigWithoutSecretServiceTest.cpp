// SPDX-License-Identifier: GPL-3.0-or-later
// Its own binary: the session bus address is set for the whole process.
#include "DKVoip/Public/VoIPTools/UConfig.h"

#include "Platform/Foundation/Shared.h"
#include "Platform/Keychain/SecretServiceCredentialStore.h"
#include "support/LogCapture.h"
#include "support/TempUserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(UConfigWithoutSecretService, PasswordLivesInMemoryForThisRunOnly) {
    QTemporaryDir dir;
    // A session bus address where no bus listens, set before anything connects to a bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.filePath("no-bus")));
    const QString password = QStringLiteral("never-logged-4Kx");

    TempUserDefaults defaults;
    platform::SecretServiceCredentialStore secretService;
    const platform::ScopedShared<platform::CredentialStore> useStore(secretService);
    UConfig::forgetCachedPasswordForTesting();
    const LogCapture log;

    UConfig::setUNumber(QStringLiteral("9501312345678"));
    UConfig::setPassword(password);
    EXPECT_EQ(UConfig::getPassword(), password);
    EXPECT_TRUE(UConfig::hasUserInfo());
    EXPECT_TRUE(log.contains(QStringLiteral("kept in memory")));

    // Nothing was written anywhere: a new run finds no password.
    QFile file(defaults.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(password.toUtf8()));
    UConfig::forgetCachedPasswordForTesting();
    EXPECT_TRUE(UConfig::getPassword().isNull());
    EXPECT_FALSE(UConfig::hasUserInfo());

    log.expectNeverContains(password);
}

} // namespace
