// SPDX-License-Identifier: GPL-3.0-or-later
// Waits for the request queue to deliver every request it holds. Test thread (the main one).
#pragma once

class NetController;

// Processes events until the queue is empty; false after `timeoutMs`.
bool waitForQueueIdle(const NetController& net, int timeoutMs = 8000);
