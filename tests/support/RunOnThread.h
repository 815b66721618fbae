// SPDX-License-Identifier: GPL-3.0-or-later
// Runs work on another thread's event loop and waits for it, through locks ThreadSanitizer
// sees (a blocking queued call hands over inside Qt, where it cannot), so what either side
// wrote before is visible to the other. Test thread; never the target thread itself.
#pragma once

#include <QThread>
#include <functional>

// Runs `work` on `thread` after everything queued there so far, and returns once it has run.
void runOnThread(QThread* thread, const std::function<void()>& work);
