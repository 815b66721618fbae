// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Log.h"

#include <QDateTime>
#include <QStringList>
#include <cstdio>

// These names are what logging filter rules match. For example, the rule
// "dkvoip.network.debug=true" enables this area's debug lines.
Q_LOGGING_CATEGORY(lcFoundation, "dkvoip.foundation")
Q_LOGGING_CATEGORY(lcKeychain, "dkvoip.keychain")
Q_LOGGING_CATEGORY(lcDevice, "dkvoip.device")
Q_LOGGING_CATEGORY(lcNetwork, "dkvoip.network")
Q_LOGGING_CATEGORY(lcAudio, "dkvoip.audio")

namespace platform {

namespace {

const QString kMasked = QStringLiteral("…");

char levelLetter(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return 'D';
    case QtInfoMsg:
        return 'I';
    case QtWarningMsg:
        return 'W';
    case QtCriticalMsg:
        return 'E';
    case QtFatalMsg:
        return 'F';
    }
    // Reached only for a message type outside the five that Qt defines.
    return '?';
}

void writeToStderr(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Each message becomes one UTF-8 line. Flushing after each line makes it appear at once even
    // if stderr is buffered.
    const QByteArray line = formatLogLine(type, context, message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

bool isSensitiveField(const QString& name) {
    // Matching is by substring of the lower-cased name. So "apiKey", "Signature" and "passwd" all
    // match, and so does "monkey".
    static const char* const kMarks[] = {"sign", "pass", "pwd", "key", "token"};
    const QString lower = name.toLower();
    for (const char* mark : kMarks) {
        if (lower.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

} // namespace

QString formatLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // A null category in the context is written as "default".
    const char* category = context.category ? context.category : "default";
    return QStringLiteral("%1 %2 %3: %4")
        .arg(time, QChar(levelLetter(type)), QLatin1String(category), message);
}

void installLogHandler() {
    qInstallMessageHandler(writeToStderr);
}

QString redactUrl(const QUrl& url) {
    // User name and password are dropped together with the query and fragment. The query is
    // rebuilt below with its values masked.
    const QUrl base = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString text = base.toString(QUrl::FullyEncoded);
    if (!url.hasQuery())
        return text;
    QStringList parameters;
    const QStringList items = url.query(QUrl::FullyEncoded).split(u'&');
    for (const QString& item : items) {
        const qsizetype equals = item.indexOf(u'=');
        // A parameter without "=" is kept as it is, so "a=1&flag" becomes "a=…&flag".
        parameters << (equals < 0 ? item : item.left(equals + 1) + kMasked);
    }
    return text + u'?' + parameters.join(u'&');
}

QString redactForm(const QString& form) {
    QStringList fields = form.split(u'&');
    for (QString& field : fields) {
        const qsizetype equals = field.indexOf(u'=');
        // A field without "=", or with a name that matches no mark, passes unchanged. Otherwise
        // everything after the first "=" is replaced.
        if (equals >= 0 && isSensitiveField(field.left(equals)))
            field = field.left(equals + 1) + kMasked;
    }
    return fields.join(u'&');
}

} // namespace platform
