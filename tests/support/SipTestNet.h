// SPDX-License-Identifier: GPL-3.0-or-later
// A loopback triple 127.a.b.1/.2/.3 on which the given UDP ports are free right now, so a
// test can put relay sockets where the SIP servers would be (port 6061 is fixed for them)
// while other tests do the same in parallel. Test thread.
#pragma once

#include <QList>
#include <QString>

class SipTestNet {
public:
    explicit SipTestNet(const QList<quint16>& ports = {6061});

    bool isValid() const { return !prefix_.isEmpty(); }
    // "127.a.b.<n>" for n = 1, 2, 3.
    QString host(int n) const { return prefix_ + QString::number(n); }
    // "127.a.b.<n>:<port>".
    QString address(int n, quint16 port) const { return host(n) + ':' + QString::number(port); }

private:
    QString prefix_;
};
