// SPDX-License-Identifier: GPL-3.0-or-later
// The requests a sharing stand-in has sent and not yet seen answered: each gets a fresh
// single-use id (128 bits from the system's CSPRNG) and one JSON line in share-outbox.jsonl in
// the app data folder (owner-only, never a token), which tools/standins/share_reply.py reads.
// Main thread.
#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace platform {

class ShareOutbox {
public:
    explicit ShareOutbox(QString path = defaultPath());
    static QString defaultPath();

    // Records a request of `app` ("wechat", "weibo") and `kind` ("send", "authorize"); its id,
    // or null when the outbox file cannot be written (then nothing waits for an answer).
    QString issue(const QString& app, const QString& kind, const QVariantMap& details);
    // True once for an id issued here with that kind; the id is then spent.
    bool take(const QString& id, const QString& kind);

private:
    QString path_;
    QHash<QString, QString> pending_; // id -> kind
};

} // namespace platform
