// SPDX-License-Identifier: GPL-3.0-or-later
// The stack's error report: a sender, a fixed title ("Error opening sound device") and the
// status, written to the log and handed to the installed sink (tests capture it). Any thread.
#pragma once

#include "VuDOZAD/Stack/Status.h"

#include <functional>
#include <string_view>

namespace stack {

using ErrorSink = std::function<void(std::string_view sender, std::string_view title, Status)>;

void reportError(std::string_view sender, std::string_view title, Status status);

// Installs `sink` (empty: log only) and returns the one it replaces.
ErrorSink setErrorSink(ErrorSink sink);

} // namespace stack
