// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPLog.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcXmpp, "dkvoip.xmpp")

QString XMPPLog::withoutSaslPayloads(const QString& text) {
    // Opening tag kept, content up to the matching close (or the end of a cut line) dropped.
    static const QRegularExpression payload(
        QStringLiteral("(<(auth|response|challenge|success)\\b[^>]*(?<!/)>)(.*?)(</\\2>|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    QString result = text;
    result.replace(payload, QStringLiteral("\\1…\\4"));
    return result;
}
