// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/session/RecordingVoIPEngine.h"

QStringList RecordingVoIPEngine::commands() const {
    QMutexLocker lock(&mutex_);
    return commands_;
}

QList<QThread*> RecordingVoIPEngine::threads() const {
    QMutexLocker lock(&mutex_);
    return threads_;
}

void RecordingVoIPEngine::clear() {
    QMutexLocker lock(&mutex_);
    commands_.clear();
    threads_.clear();
}

// The lock is released before onCommand runs, so a callback may call commands() or threads()
// without deadlocking on the non-recursive mutex. The callback runs on the thread that issued the
// command.
void RecordingVoIPEngine::record(const QString& command) {
    {
        QMutexLocker lock(&mutex_);
        commands_ << command;
        threads_ << QThread::currentThread();
    }
    if (onCommand)
        onCommand(command);
}
