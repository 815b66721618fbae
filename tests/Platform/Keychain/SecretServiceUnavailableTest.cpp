// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Keychain/SecretServiceCredentialStore.h"

#include "support/LogCapture.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using platform::SecretServiceCredentialStore;

TEST(SecretServiceUnavailable, EveryCallFailsWithAWarningThatNamesNoSecret) {
    QTemporaryDir dir;
    // A session bus address where no bus listens, set before anything connects to a bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.filePath("no-bus")));
    const QString secret = QStringLiteral("never-logged-7Qz");

    const LogCapture log;
    SecretServiceCredentialStore store;
    EXPECT_FALSE(store.store(QStringLiteral("KPassword"), secret));
    EXPECT_TRUE(store.lookup(QStringLiteral("KPassword")).isNull());
    EXPECT_FALSE(store.remove(QStringLiteral("KPassword")));

    // One warning per call, naming the account and what D-Bus said.
    const QStringList lines = log.lines();
    const auto warnings = std::count_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(QStringLiteral("KPassword")) &&
               line.contains(QStringLiteral("connect"));
    });
    EXPECT_EQ(warnings, 3) << qPrintable(lines.join(QLatin1Char('\n')));
    log.expectNeverContains(secret);
}

} // namespace
