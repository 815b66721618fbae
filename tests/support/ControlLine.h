// SPDX-License-Identifier: GPL-3.0-or-later
// One JSON line to a stand-in's loopback control port and its one-line JSON reply (the SIP
// server stand-in's channel). Blocking, bounded. Any thread.
#pragma once

#include <QJsonObject>

// The reply, or {"ok": false, "error": why} when none came within `timeoutMs`.
QJsonObject sendControlLine(quint16 port, const QJsonObject& command, int timeoutMs = 5000);
