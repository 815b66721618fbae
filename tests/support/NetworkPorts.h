// SPDX-License-Identifier: GPL-3.0-or-later
// Ports for test peers: a free one to hand to a peer, and whether something listens on one.
// Any thread.
#pragma once

#include <QHostAddress>

enum class Transport { Tcp, Udp };

// A port nobody uses on `address` right now, picked at random below the kernel's ephemeral
// range so that no other socket is handed it meanwhile; 0 when none could be had.
quint16 freePort(const QHostAddress& address, Transport transport);

// The first of `count` consecutive free UDP ports, even (RTP's rule), picked the same way; for
// a peer that binds its media sockets next to one another (SIPp's -mp: RTP, RTCP and video's
// two). 0 when none could be had.
quint16 freePortRun(const QHostAddress& address, int count);

// Whether a socket of this machine listens (TCP) or is bound (UDP) on `port` for `address`,
// read from /proc/net without touching the peer. A wildcard listener counts for every address.
bool isListening(const QHostAddress& address, quint16 port, Transport transport);
