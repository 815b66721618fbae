// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Sharing/ShareApp.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QLoggingCategory>

// Defined in ShareOutbox.cpp; this only declares it for the log lines below.
Q_DECLARE_LOGGING_CATEGORY(lcSharing)

namespace platform {

ShareApp::ShareApp(QString app, QString schemeKey, QString installedKey)
    : app_(std::move(app)), schemeKey_(std::move(schemeKey)),
      installedKey_(std::move(installedKey)) {}

// The flag is read on every call, so a change in the user defaults applies to the next send.
bool ShareApp::isInstalled() const {
    return UserDefaults::shared().boolForKey(installedKey_);
}

QString ShareApp::scheme() const {
    return Deployment::shared().string(schemeKey_);
}

// Only emptiness is checked; the id is neither logged nor kept.
bool ShareApp::registerApp(const QString& what, const QString& id) {
    if (id.isEmpty()) {
        qCWarning(lcSharing).noquote() << app_ << "registered without" << what;
        return false;
    }
    qCInfo(lcSharing).noquote() << app_ << "registered";
    return true;
}

QString ShareApp::send(const QString& kind, const QVariantMap& details) {
    // Checks run in order: installed, answer scheme, then outbox. The first two failures write
    // nothing to the outbox.
    if (!isInstalled()) {
        qCInfo(lcSharing).noquote() << app_ << "is not installed: nothing sent";
        return {};
    }
    const QString answerScheme = scheme();
    if (answerScheme.isEmpty()) {
        qCWarning(lcSharing).noquote() << app_ << "has no answer scheme: nothing sent";
        return {};
    }
    QVariantMap record = details;
    // Inserted after the details are copied, so it replaces any "scheme" the caller passed.
    record.insert(QStringLiteral("scheme"), answerScheme);
    return outbox_.issue(app_, kind, record);
}

std::optional<ShareCallback> ShareApp::accept(const QUrl& url) {
    QString reason;
    std::optional<ShareCallback> callback = ShareCallback::parse(url, scheme(), &reason);
    if (callback) {
        // These strings must match the kinds given to issue(). An authorize answer carrying a send
        // request's id is refused, and that id stays pending.
        const QString kind = callback->kind == ShareCallback::Kind::Send
                                 ? QStringLiteral("send")
                                 : QStringLiteral("authorize");
        // take() spends the id, so opening the same answer URL a second time is refused.
        if (!outbox_.take(callback->requestId, kind)) {
            reason = QStringLiteral("no pending request with that id");
            callback.reset();
        }
    }
    // One line covers both a parse refusal and an unknown id; the token never reaches the log.
    if (!callback)
        qCInfo(lcSharing).noquote() << app_ << "callback ignored:" << reason;
    return callback;
}

} // namespace platform
