// SPDX-License-Identifier: GPL-3.0-or-later
// Runs 64 KB of code that does nothing useful, twice a 32 KB first-level instruction cache, so
// what a benchmark times next starts with its code out of that cache: as a datagram meets a
// receiving thread that slept or did other work since the last one. Any thread.
#pragma once

void flushCodeCache();
