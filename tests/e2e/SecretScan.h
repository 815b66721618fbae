// SPDX-License-Identifier: GPL-3.0-or-later
// Looks through a run's log files for what no log may hold: the demo password and its MD5 hex,
// the deployment's keys, a signed request's signature. Test thread.
#pragma once

#include <QStringList>

class RunEnvironment;

class SecretScan {
public:
    explicit SecretScan(const RunEnvironment& run);

    // "file: what" for every file under the run's log folder that holds a secret.
    QStringList findings() const;

private:
    QString logsDir_;
    QStringList secrets_; // matched anywhere
    QString password_;    // matched as a whole word (it is only digits)
};
