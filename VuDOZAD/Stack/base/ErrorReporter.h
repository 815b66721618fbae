// SPDX-License-Identifier: GPL-3.0-or-later
// The stack's error reporter: a sender, a fixed title and a status go to a sink. The default
// sink writes a debug line to the logging category "dkvoip.stack" (off unless enabled); tests
// install a recorder. Nothing here is shown to the user. Any thread.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcStack) // dkvoip.stack

namespace stack {

using ErrorSink = std::function<void(const QString& sender, const QString& title, int status)>;

void reportError(const QString& sender, const QString& title, int status);

// Replaces the sink; an empty function restores the default. Returns the previous sink.
ErrorSink setErrorSink(ErrorSink sink);

} // namespace stack
