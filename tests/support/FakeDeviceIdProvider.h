// SPDX-License-Identifier: GPL-3.0-or-later
// Device ids a test scripts: each call gives the next answer, the last one repeats. Counts the
// calls. Thread-safe.
#pragma once

#include "Platform/Device/DeviceIdProvider.h"

#include <QMutex>
#include <QStringList>

class FakeDeviceIdProvider : public platform::DeviceIdProvider {
public:
    explicit FakeDeviceIdProvider(QStringList answers = {
                                      QStringLiteral("0123456789abcdef0123456789abcdef01234567")});

    QString deviceId() override;

    void setAnswers(const QStringList& answers);
    int calls() const;

private:
    mutable QMutex mutex_;
    QStringList answers_;
    int calls_ = 0;
};
