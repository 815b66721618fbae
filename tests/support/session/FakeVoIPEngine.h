// SPDX-License-Identifier: GPL-3.0-or-later
// A telephony engine that records every command (with its argument and thread) and answers the
// queries as the test sets them; its delegate can be driven from any thread. Thread-safe.
#pragma once

#include "VuDOZAD/VoIPDelegate.h"
#include "VuDOZAD/VoIPEngine.h"

#include <QMutex>
#include <QStringList>
#include <QThread>
#include <atomic>

class FakeVoIPEngine : public VoIPEngine {
public:
    void start() override { record("start"); }
    void stop() override { record("stop"); }
    void login(const QString& number, const QString& password) override {
        record("login " + number + " " + password);
    }
    void logout() override { record("logout"); }
    void endCall() override { record("endCall"); }
    bool isOnline() const override { return online; }
    bool isOffline() const override { return !online; }
    int getCallState() const override { return callState; }
    void setVoipDelegate(VoIPDelegate* d) override {
        record("setVoipDelegate");
        delegate = d;
    }

    QStringList commands() const;
    QList<QThread*> threads() const;
    void clear();

    std::atomic<bool> online{false};
    std::atomic<int> callState{0};
    std::atomic<VoIPDelegate*> delegate{nullptr};

private:
    void record(const QString& command);
    mutable QMutex mutex_;
    QStringList commands_;
    QList<QThread*> threads_;
};
