// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/session/FakeVoIPEngine.h"

// Returns a copy taken under the lock, so a test can read it while other threads keep recording.
QStringList FakeVoIPEngine::commands() const {
    QMutexLocker lock(&mutex_);
    return commands_;
}

QList<QThread*> FakeVoIPEngine::threads() const {
    QMutexLocker lock(&mutex_);
    return threads_;
}

void FakeVoIPEngine::clear() {
    QMutexLocker lock(&mutex_);
    commands_.clear();
    threads_.clear();
}

// Command and thread are appended under one lock, so entry i of both lists describes the same
// call.
void FakeVoIPEngine::record(const QString& command) {
    QMutexLocker lock(&mutex_);
    commands_ << command;
    threads_ << QThread::currentThread();
}
