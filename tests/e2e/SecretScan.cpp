// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretScan.h"

#include "Platform/Foundation/Deployment.h"
#include "e2e/support/RunEnvironment.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// These are the deployment keys whose secret values must not appear in any log.
const char* const kSecretKeys[] = {"sip.scrambleKey", "account.signingKey", "account.passwordKey"};

} // namespace

// The secrets are the password's MD5 hex in upper and lower case, the three deployment secrets,
// and every value of the channel map.
SecretScan::SecretScan(const RunEnvironment& run)
    : logsDir_(run.logsDir()), password_(run.demoPassword()) {
    const QByteArray md5 =
        QCryptographicHash::hash(password_.toUtf8(), QCryptographicHash::Md5).toHex();
    secrets_ << QString::fromLatin1(md5.toUpper()) << QString::fromLatin1(md5);
    const platform::Deployment deployment(run.deploymentFile());
    for (const char* key : kSecretKeys)
        secrets_ << deployment.secret(QString::fromLatin1(key));
    const QVariantMap channels =
        deployment.value(QStringLiteral("HTTPRequest.ZLChannelURL")).toMap();
    // Iterating a QVariantMap gives its values, so these are the map's values, not its key names.
    for (const QVariant& key : channels)
        secrets_ << key.toString();
    // Empty entries are dropped because an empty string is contained in every text and would
    // report every file.
    secrets_.removeAll(QString());
}

QStringList SecretScan::findings() const {
    // The password counts only when no letter or digit is next to it, so a longer token that
    // merely contains it is not reported.
    const QRegularExpression password("(?<![0-9A-Za-z])" + QRegularExpression::escape(password_) +
                                      "(?![0-9A-Za-z])");
    // A signature with its value: redacted ones read "sign=…".
    const QRegularExpression signature("[?&]sign=[0-9A-Za-z%]{8,}");
    QStringList found;
    QDirIterator files(logsDir_, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // Files that cannot be opened are skipped with no finding.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // Each matching secret adds its own line, so one file can give several findings with the
        // same text.
        for (const QString& secret : secrets_) {
            if (text.contains(secret))
                found << path + ": a key or the password's MD5 hex";
        }
        if (text.contains(password))
            found << path + ": the demo password";
        if (text.contains(signature))
            found << path + ": a signed request with its signature";
    }
    // An empty list means no log held a secret, the password or a signed request's signature.
    return found;
}
