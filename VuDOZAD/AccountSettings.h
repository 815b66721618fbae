// SPDX-License-Identifier: GPL-3.0-or-later
// The account client's tuning knobs in user defaults, registered once with their defaults:
// "Account/TimeoutSeconds" (60) and "Account/MaxReplyBytes" (1 MiB). Any thread.
#pragma once

#include <QtGlobal>

namespace AccountSettings {
qint64 timeoutSeconds();
qint64 maxReplyBytes();
} // namespace AccountSettings
