// SPDX-License-Identifier: GPL-3.0-or-later
// Work queued to another thread's event loop, handed over through a lock ThreadSanitizer can
// see: Qt's event queue is guarded inside the Qt library, which is not built for the
// sanitizer, so without it what the posting thread wrote (the work, what it captured, Qt's
// event) looks unsynchronised with the thread that runs it. Any thread.
#pragma once

#include <QObject>
#include <functional>

namespace platform {

// Runs `work` on `context`'s thread, after what was queued there before; returns at once.
void postTo(QObject* context, std::function<void()> work);
// The same, and returns once it has run: what either side wrote before is visible to the
// other. Never from `context`'s own thread.
void runOn(QObject* context, const std::function<void()>& work);

} // namespace platform
