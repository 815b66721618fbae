// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SipTestNet.h"

#include <QRandomGenerator>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How many random prefixes are tried. When every try fails, prefix_ stays empty and isValid() is
// false.
constexpr int kTries = 50;

// Probes a port by binding a throwaway UDP socket and closing it at once, so the port is known to
// be free only at the moment of the check.
bool canBindUdp(const QString& host, quint16 port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

} // namespace

SipTestNet::SipTestNet(const QList<quint16>& ports) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // a lies in 100..249 and b in 0..255, so a prefix is e.g. "127.137.42.".
        const quint32 a = QRandomGenerator::global()->bounded(100u, 250u);
        const quint32 b = QRandomGenerator::global()->bounded(0u, 256u);
        const QString prefix = QStringLiteral("127.%1.%2.").arg(a).arg(b);
        bool free = true;
        // A prefix counts only if every given port binds on each of .1, .2 and .3.
        for (int n = 1; n <= 3 && free; ++n) {
            for (const quint16 port : ports)
                free = free && canBindUdp(prefix + QString::number(n), port);
        }
        if (free) {
            prefix_ = prefix;
            return;
        }
    }
}
