// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded waits on the real clock for the end-to-end runs: the main thread's events keep
// flowing while a condition is polled. Main thread only.
#pragma once

#include <functional>

// Runs the event loop until `done` holds or `timeoutMs` have passed; the last `done`.
bool waitFor(const std::function<bool()>& done, int timeoutMs);
// Runs the event loop for `ms`.
void runEventsFor(int ms);
