// SPDX-License-Identifier: GPL-3.0-or-later
// The bound of a test's wait for what a connection to an XMPP server brings (online, refused,
// dropped, a certificate judged). Each try sets up TLS twice and the library loads the system's
// whole CA store every time, CA file or not: half a second of CPU under AddressSanitizer, which
// a loaded machine stretches past the shared wait's 5 s. Any thread.
#pragma once

constexpr int kConnectionWaitMs = 30000;
