// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessSample.h"

#include <QDir>
#include <QFile>

// Each line's value is the text after its first colon, trimmed. For "VmRSS:  12345 kB" the first
// space-separated token, 12345, is taken. If the file cannot be opened, rssKb and threads stay 0.
ProcessSample ProcessSample::take() {
    ProcessSample sample;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
            if (line.startsWith("VmRSS:"))
                sample.rssKb = value.split(' ').value(0).toLongLong();
            else if (line.startsWith("Threads:"))
                sample.threads = value.toInt();
        }
    }
    // The listing's own descriptor is one of them, in every sample alike.
    sample.fds = int(QDir(QStringLiteral("/proc/self/fd"))
                         .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                         .size());
    return sample;
}
