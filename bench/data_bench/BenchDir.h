// SPDX-License-Identifier: GPL-3.0-or-later
// A scratch directory for the data benchmarks, in memory where the system offers it, so that
// disk flushes do not drown the costs being compared.
#pragma once

#include <QDir>
#include <QTemporaryDir>

inline QTemporaryDir makeBenchDir() {
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QTemporaryDir(base + QStringLiteral("/dkvoip-bench-XXXXXX"));
}
