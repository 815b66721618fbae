// SPDX-License-Identifier: GPL-3.0-or-later
// An engine that records every command in one line of text and
// reports each to onCommand, for logs that interleave it with other services. Thread-safe.
#pragma once

#include "VuDOZAD/VoIPDelegate.h"
#include "VuDOZAD/VoIPEngine.h"

#include <QMutex>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>

class RecordingVoIPEngine : public VoIPEngine {
public:
    void start() override { record("start"); }
    void stop() override { record("stop"); }
    void login(const QString& number, const QString& password) override {
        record("login " + number + " " + password);
    }
    void logout() override { record("logout"); }
    void call(const QString& number) override { record("call " + number); }
    void answerCall() override { record("answerCall"); }
    void endCall() override { record("endCall"); }
    void sendDTMF(const QString& text) override { record("sendDTMF " + text); }
    void setMute(bool mute) override { record(mute ? "setMute 1" : "setMute 0"); }
    void setSpeaker(bool speaker) override { record(speaker ? "setSpeaker 1" : "setSpeaker 0"); }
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
    // Also told every command, on the commanding thread (set before use).
    std::function<void(const QString&)> onCommand;

private:
    void record(const QString& command);
    mutable QMutex mutex_;
    QStringList commands_;
    QList<QThread*> threads_;
};
