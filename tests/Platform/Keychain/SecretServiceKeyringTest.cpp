// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-keyring: a private gnome-keyring on a private session bus.
#include "Platform/Keychain/SecretServiceCredentialStore.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using platform::SecretServiceCredentialStore;

// What another Secret Service client (secret-tool) reads for `args`.
QString secretTool(const QStringList& args) {
    // secret-tool is a separate Secret Service client, so the test sees what the service holds,
    // not what the store claims.
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), args);
    // The failure text can never equal a secret or be empty, so a broken tool fails the
    // comparisons instead of passing them.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<secret-tool failed>");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Lookup is by the attributes xdg:schema=dkvoip.Password and account, which pins the attributes
// that the store must write.
QString keyringHolds(const QString& account) {
    return secretTool({QStringLiteral("lookup"), QStringLiteral("xdg:schema"),
                       QStringLiteral("dkvoip.Password"), QStringLiteral("account"), account});
}

TEST(SecretServiceKeyring, StoresLooksUpAndRemovesInTheSecretService) {
    // Without a session bus the store could reach no keyring, so the test stops early with a hint.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        << "run through tests/support/with-keyring";
    const QString account = QStringLiteral("KPassword");
    const QString secret = QStringLiteral("pa55 wörd 密码");

    ASSERT_TRUE(SecretServiceCredentialStore().store(account, secret));
    EXPECT_EQ(keyringHolds(account), secret);
    // search --all prints each matching item's attributes and label, which is how the label is
    // checked.
    const QString item = secretTool(
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("account"), account});
    EXPECT_TRUE(item.contains(QStringLiteral("label = DKVoip account password")))
        << qPrintable(item);

    SecretServiceCredentialStore fresh; // keeps nothing itself: the value comes from the service
    EXPECT_EQ(fresh.lookup(account), secret);
    EXPECT_TRUE(fresh.lookup(QStringLiteral("other")).isNull());

    ASSERT_TRUE(fresh.store(account, QStringLiteral("second"))); // replaces, never adds
    ASSERT_TRUE(fresh.store(QStringLiteral("other"), QStringLiteral("kept")));
    EXPECT_EQ(SecretServiceCredentialStore().lookup(account), QStringLiteral("second"));

    EXPECT_TRUE(fresh.remove(account));
    EXPECT_TRUE(SecretServiceCredentialStore().lookup(account).isNull());
    // secret-tool prints nothing when no item matches.
    EXPECT_TRUE(keyringHolds(account).isEmpty());
    EXPECT_EQ(fresh.lookup(QStringLiteral("other")), QStringLiteral("kept"));
    EXPECT_TRUE(fresh.remove(account)); // nothing left to remove is no failure
}

} // namespace
