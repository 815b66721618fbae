// SPDX-License-Identifier: GPL-3.0-or-later
// A delegate that keeps every call event as "name" or "name argument" with the thread it came
// on, and lets a test wait for a given event. Thread-safe.
#pragma once

#include "VuDOZAD/VoIPDelegate.h"

#include "support/SharedLog.h"

#include <QList>
#include <QStringList>
#include <QThread>
#include <utility>

class CallDelegate : public VoIPDelegate {
public:
    void onLoginOK() override { add(QStringLiteral("onLoginOK")); }
    void onLoginError(int status) override { add("onLoginError " + QString::number(status)); }
    void onCallIn(const QString& number) override { add("onCallIn " + number); }
    void onCallRing() override { add(QStringLiteral("onCallRing")); }
    void onCallOK() override { add(QStringLiteral("onCallOK")); }
    void onCallEnd(int reason) override { add("onCallEnd " + QString::number(reason)); }

    // True once `event` came (`count` times), false after `timeoutMs`.
    bool waitFor(const QString& event, int count = 1, int timeoutMs = 15000);
    QStringList events() const;
    QStringList callEvents() const; // without the login results
    QList<QThread*> threads() const;
    void clear();

private:
    void add(const QString& event);

    SharedLog<std::pair<QString, QThread*>> log_; // each event with the thread it came on
};
