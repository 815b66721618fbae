// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeDeviceIdProvider.h"

FakeDeviceIdProvider::FakeDeviceIdProvider(QStringList answers) : answers_(std::move(answers)) {}

QString FakeDeviceIdProvider::deviceId() {
    const QMutexLocker lock(&mutex_);
    // The call is counted even when there are no answers, so calls() still shows it.
    const int index = calls_++;
    if (answers_.isEmpty())
        return {};
    // The index stops at the last answer: with answers {a, b}, calls 0, 1 and 2 give a, b and b.
    return answers_.at(qMin(index, int(answers_.size()) - 1));
}

void FakeDeviceIdProvider::setAnswers(const QStringList& answers) {
    const QMutexLocker lock(&mutex_);
    answers_ = answers;
    // Starting the count over makes the new script begin at its first answer.
    calls_ = 0;
}

int FakeDeviceIdProvider::calls() const {
    const QMutexLocker lock(&mutex_);
    return calls_;
}
