// SPDX-License-Identifier: GPL-3.0-or-later
// Settings of the SIP UDP transport. Value type.
#pragma once

#include <QByteArray>

namespace stack {

struct TransportConfig {
    quint16 port = 0;       // first port tried; 0: the system chooses
    QByteArray boundAddr;   // dotted IPv4 to bind; empty: any address
    QByteArray publicAddr;  // address published in Via and Contact; empty: see UdpTransport
    QByteArray scrambleKey; // 8 printable ASCII bytes shared with the SIP servers
    int qosType = 0;        // best effort only: nothing to apply on this platform
};

} // namespace stack
