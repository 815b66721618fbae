// SPDX-License-Identifier: GPL-3.0-or-later
// The process's CPU use while it idles: the event loop runs untouched for a while and the CPU
// time of every thread is set against the wall time. Main thread.
#pragma once

// Percent of one core the whole process used over `seconds` of an idle event loop.
double idleCpuPercent(int seconds);
