// SPDX-License-Identifier: GPL-3.0-or-later
// What the WeChat and Weibo stand-ins share: the app's URL scheme (deployment), its installed
// flag (user defaults), the outbox of sent requests and the check of answers against it.
// Main thread.
#pragma once

#include "Platform/Sharing/ShareCallback.h"
#include "Platform/Sharing/ShareOutbox.h"

#include <optional>

namespace platform {

class ShareApp {
public:
    // `app` names it in the outbox and the log ("wechat"); its answer scheme is the deployment
    // value `schemeKey`, its installed flag the user default `installedKey`.
    ShareApp(QString app, QString schemeKey, QString installedKey);

    bool isInstalled() const;
    QString scheme() const;
    bool registerApp(const QString& what, const QString& id); // logs the registration, not the id

    // The request's id, or null when it could not be recorded (then it is not sent).
    QString send(const QString& kind, const QVariantMap& details);
    // The answer when `url` is one for a request sent here and not yet answered; otherwise
    // null and one log line.
    std::optional<ShareCallback> accept(const QUrl& url);

private:
    QString app_;
    QString schemeKey_;
    QString installedKey_;
    ShareOutbox outbox_;
};

} // namespace platform
