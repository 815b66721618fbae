// SPDX-License-Identifier: GPL-3.0-or-later
// The session's full JID, each part prepared with its stringprep profile (Nodeprep, Nameprep,
// Resourceprep). Stateless; any thread.
#pragma once

#include <QString>

namespace XMPPJID {

// "node@domain/resource" from prepared parts; a null text when a part is empty, longer than
// 1023 bytes once prepared, or refused by its profile, with `failingPart` set to "number",
// "domain" or "resource".
QString make(const QString& number, const QString& domain, const QString& resource,
             QString* failingPart = nullptr);

// One part through `profile`; null when refused, empty or too long.
QString prepare(const QString& text, const char* profile);

} // namespace XMPPJID
