// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/KamailioRegistrar.h"

#include "support/ScramblingRelay.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

KamailioRegistrar::KamailioRegistrar(const QString& digestPassword)
    : port_(freePort(QHostAddress::LocalHost, Transport::Udp)),
      process_(QStringLiteral("kamailio"), {}) {
    // Every path absolute and the working folder its own: kamailio moves to "/" before it
    // writes its pid file, so a relative one is the same file for every kamailio on the
    // machine, and a second one refuses to start while the first runs.
    const QDir dir(process_.workDir());
    process_.setArguments({"-DD", "-E", "-f", dir.filePath(QStringLiteral("registrar.cfg")), "-Y",
                           dir.filePath(QStringLiteral("run")), "-P",
                           dir.filePath(QStringLiteral("kamailio.pid")), "-w", dir.path()});
    process_.setEnvironmentValue(QStringLiteral("DKVOIP_REGISTRAR_PASSWORD"), digestPassword);
}

bool KamailioRegistrar::start() {
    QFile in(ScramblingRelay::sourcePath(QStringLiteral("tests/sip/kamailio/registrar.cfg.in")));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray config = in.readAll().replace("@PORT@", QByteArray::number(port_));
    const QDir dir(process_.workDir());
    QFile out(dir.filePath(QStringLiteral("registrar.cfg")));
    if (!dir.mkpath(QStringLiteral("run")) || !out.open(QIODevice::WriteOnly) ||
        out.write(config) != config.size())
        return false;
    out.close();
    return process_.start() &&
           process_.waitForListening(QHostAddress::LocalHost, port_, Transport::Udp);
}

QStringList KamailioRegistrar::bindingLines() const {
    QStringList lines;
    static const QRegularExpression binding(QStringLiteral("binding user=[^\\n]*"));
    auto it = binding.globalMatch(QString::fromUtf8(process_.output()));
    while (it.hasNext()) {
        const QString line = it.next().captured(0);
        if (!lines.contains(line))
            lines.append(line);
    }
    return lines;
}
