// SPDX-License-Identifier: GPL-3.0-or-later
// Logging categories, one per area, and the redaction helpers every log line with a URL or a
// form body uses. Nothing logs a password, key, signature, token or full signed URL.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcFoundation) // dkvoip.foundation
Q_DECLARE_LOGGING_CATEGORY(lcKeychain)   // dkvoip.keychain
Q_DECLARE_LOGGING_CATEGORY(lcDevice)     // dkvoip.device
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)    // dkvoip.network (reachability)
Q_DECLARE_LOGGING_CATEGORY(lcAudio)      // dkvoip.audio

namespace platform {

// Installs the message handler that writes time and category to stderr. Main thread, once.
void installLogHandler();
// The line that handler writes: UTC time, level letter, category, message.
QString formatLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Scheme, host, port, path and parameter names; every value becomes "…".
QString redactUrl(const QUrl& url);
// "a=1&password=x" -> "a=1&password=…": values of fields named with sign, pass, pwd, key, token.
QString redactForm(const QString& form);

} // namespace platform
