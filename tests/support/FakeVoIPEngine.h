// SPDX-License-Identifier: GPL-3.0-or-later
// An engine that records every command with its argument and the thread it came on, and
// answers the queries as the test sets them. Install it with
// platform::ScopedShared<VoIPEngine>. Thread-safe.
#pragma once

#include "VuDOZAD/VoIPEngine.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <atomic>

class FakeVoIPEngine : public VoIPEngine {
public:
    struct Command {
        QString name;     // "start", "login", ...
        QString argument; // login: the number (the password is not kept)
        QThread* thread;
    };

    void start() override { record("start"); }
    void stop() override { record("stop"); }
    void login(const QString& number, const QString& password) override;
    void logout() override { record("logout"); }
    bool isOnline() const override { return online_.load(); }
    bool isOffline() const override { return offline_.load(); }
    int getCallState() const override { return callState_.load(); }
    void setVoipDelegate(VoIPDelegate* delegate) override;
    void call(const QString& number) override { record("call", number); }
    void answerCall() override { record("answerCall"); }
    void endCall() override { record("endCall"); }
    void sendDTMF(const QString& text) override { record("sendDTMF", text); }
    void setMute(bool mute) override { record("setMute", mute ? "1" : "0"); }
    void setSpeaker(bool speaker) override { record("setSpeaker", speaker ? "1" : "0"); }

    QList<Command> commands() const;
    VoIPDelegate* delegate() const { return delegate_.load(); }
    void setOnline(bool online) { online_ = online; }
    void setOffline(bool offline) { offline_ = offline; }
    void setCallState(int state) { callState_ = state; }

private:
    void record(const QString& name, const QString& argument = {});

    mutable QMutex mutex_;
    QList<Command> commands_;
    std::atomic<VoIPDelegate*> delegate_{nullptr};
    std::atomic<bool> online_{false};
    std::atomic<bool> offline_{true};
    std::atomic<int> callState_{0};
};
