// SPDX-License-Identifier: GPL-3.0-or-later
// The presence session's log category, and the rule that keeps SASL payloads out of the log.
// Any thread.
#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcXmpp) // dkvoip.xmpp

namespace XMPPLog {

// The text with the content of every <auth>, <response>, <challenge> and <success> element
// replaced by "…", so no SASL payload (which may carry the password) reaches a log.
QString withoutSaslPayloads(const QString& text);

} // namespace XMPPLog
