// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Sharing/ShareOutbox.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStandardPaths>

// Defined here once; ShareApp.cpp and WeChatShare.cpp only declare it.
Q_LOGGING_CATEGORY(lcSharing, "dkvoip.sharing")

namespace platform {

ShareOutbox::ShareOutbox(QString path) : path_(std::move(path)) {}

QString ShareOutbox::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/share-outbox.jsonl");
}

QString ShareOutbox::issue(const QString& app, const QString& kind, const QVariantMap& details) {
    quint32 words[4];
    // Four 32-bit words are 16 bytes, which toHex turns into 32 lower-case hexadecimal characters.
    QRandomGenerator::system()->fillRange(words);
    const QString id = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());

    // The details go in first, so the fixed keys below overwrite any detail with the same name.
    QJsonObject record = QJsonObject::fromVariantMap(details);
    record.insert(QStringLiteral("request"), id);
    record.insert(QStringLiteral("app"), app);
    record.insert(QStringLiteral("kind"), kind);
    record.insert(QStringLiteral("time"), Clock::shared().nowMs());

    PrivateFiles::makeFolder(QFileInfo(path_).absolutePath());
    QFile file(path_);
    // Each step short-circuits. A failed open, permission change or write returns null, and the id
    // is never made pending.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n') < 0) {
        qCWarning(lcSharing).noquote()
            << "cannot write the share outbox" << path_ << ":" << file.errorString();
        return {};
    }
    // The id becomes pending only after its line is written; the kind is kept so take() can check
    // it.
    pending_.insert(id, kind);
    // The id is left out of the log line.
    qCInfo(lcSharing).noquote() << app << kind << "request waiting for its answer";
    return id;
}

bool ShareOutbox::take(const QString& id, const QString& kind) {
    const auto it = pending_.constFind(id);
    // Both the id and the kind must match. A wrong kind returns false and leaves the id pending
    // for the right answer.
    if (it == pending_.cend() || it.value() != kind)
        return false;
    pending_.erase(it);
    return true;
}

} // namespace platform
