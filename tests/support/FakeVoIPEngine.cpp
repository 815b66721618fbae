// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeVoIPEngine.h"

void FakeVoIPEngine::login(const QString& number, const QString& password) {
    // Only null strings are ignored; empty non-null ones are still recorded.
    if (number.isNull() || password.isNull())
        return; // as the engine: nothing happens
    record("login", number);
}

void FakeVoIPEngine::setVoipDelegate(VoIPDelegate* delegate) {
    // Stored atomically so delegate() can be read from any thread.
    delegate_.store(delegate);
    record("setVoipDelegate");
}

QList<FakeVoIPEngine::Command> FakeVoIPEngine::commands() const {
    QMutexLocker locker(&mutex_);
    return commands_;
}

void FakeVoIPEngine::record(const QString& name, const QString& argument) {
    QMutexLocker locker(&mutex_);
    // Records the caller's thread, which lets a test check which thread a command came on.
    commands_.append({name, argument, QThread::currentThread()});
}
