// SPDX-License-Identifier: GPL-3.0-or-later
// The user agent's configuration, copied by UserAgent::init(). Value type.
#pragma once

#include "VuDOZAD/Stack/sip/Transaction.h"
#include "VuDOZAD/Stack/ua/Callbacks.h"

#include <QByteArray>

namespace stack {

struct UaConfig {
    static constexpr int kMaxThreads = 4;

    QByteArray userAgent;  // "User-Agent" value; empty: the header is never sent
    QByteArray quserAgent; // "QUser-Agent" value, sent by registration clients
    int maxCalls = 1;      // forced to 1 by the call layer
    int threadCnt = 1;     // "pjsua" worker threads, at most 4; 0: the caller polls
    bool hangupForkedCall = true;
    int natTypeInSdp = 1;
    TransactionTimers timers; // T1, T2, T4, Timer D
    Callbacks callbacks;
};

} // namespace stack
