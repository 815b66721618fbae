// SPDX-License-Identifier: GPL-3.0-or-later
// The telephony engine: brings the SIP and media stack up on a thread of its own ("VoIPCore"),
// registers the one account at the chosen SIP server (failing over once to the other), keeps
// the presence session beside it and reports to its delegate. Commands return at once and run
// their *Sync twin on the engine thread in order; queries answer on any thread; registration
// results arrive on the stack worker.
#pragma once

#include "VuDOZAD/VoIPEngine.h"

#include "VuDOZAD/Stack/sip/HostPort.h"
#include "VuDOZAD/Stack/ua/Callbacks.h"

#include <QMutex>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class EngineStack;
class PresenceSession;
namespace platform {
class AudioSession;
class Deployment;
class UserDefaults;
} // namespace platform
namespace stack {
class SipMessage;
class ToneGenerator;
struct CallInfo;
struct SipEvent;
} // namespace stack

class VoIPCore : public VoIPEngine {
public:
    // onLoginError arguments for failures found before anything was sent.
    static constexpr int kErrorStackStart = -1;
    static constexpr int kErrorAccountUri = -2;
    static constexpr int kErrorRegInterval = -3;
    static constexpr int kErrorAccountAdd = -4;

    // What the engine works with; null members take the process's shared instances (the
    // presence session: none), an empty random source the system's generator.
    struct Dependencies {
        platform::UserDefaults* defaults = nullptr;
        const platform::Deployment* deployment = nullptr;
        platform::AudioSession* audio = nullptr;
        PresenceSession* presence = nullptr;
        EngineStack* stack = nullptr;
        std::function<quint32()> random;
    };

    // The one engine of the process, with the shared presence session; never released.
    static VoIPCore& sharedInstance();
    explicit VoIPCore(Dependencies dependencies);
    ~VoIPCore() override; // stops the engine thread (stopThread)

    void start() override;
    void stop() override;
    void login(const QString& number, const QString& password) override;
    void logout() override;
    bool isOnline() const override { return userState.load() == 1; }
    bool isOffline() const override;
    int getCallState() const override { return callState.load(); }
    void setVoipDelegate(VoIPDelegate* delegate) override;
    void call(const QString& number) override;
    void answerCall() override;
    void endCall() override;
    void sendDTMF(const QString& text) override;
    void setMute(bool mute) override;
    void setSpeaker(bool speaker) override;
    VoIPDelegate* voipDelegate() const { return voipDelegate_.load(); }

    // The twins, on the engine thread.
    bool startSync();
    void stopSync();
    bool loginSync();
    void logoutSync();
    void goBackgroundSync();
    void callSync(const QString& number);
    void answerCallSync();
    void endCallSync();
    void endCallSync(int id); // hangs that call up with the stack's default code
    void sendDTMFSync(const QString& text);
    void setMuteSync(bool mute);
    void setSpeakerSync(bool speaker);

    // The stack's call reports (stack worker, stack lock held; or inside makeCall/hangupCall).
    void onCallStateReport(int id, const stack::SipEvent& event); // on_call_state
    void onIncomingCall(int accId, int id, const stack::SipMessage& message);
    void onCallMediaState(int id);
    // The call state machine over the stack's call information.
    void onCallState(int id, const stack::CallInfo& info);
    void adjustVolume(float level, bool forPlay);
    static QString getCallNumber(const stack::CallInfo& info);
    bool checkCallID(int id) const;
    void startRing(bool start);
    void stopRing();
    // "sip:<number>@<server>", or "sip:" + the user part and the typed host for "x@host";
    // empty for text with control characters.
    static QByteArray callUri(const QString& number, const QString& server);
    // The leading integer of a "QRelease-Reason" value, as intValue reads it; 0 when none.
    static int releaseReason(const QByteArray& value);

    // Registration result of account `accId`, on the stack worker.
    void onRegState(int accId);
    // The line a disconnected transport gives the stack's error reporter.
    static void onTransportState(const char* typeName, stack::TransportState state,
                                 const stack::HostPort& remote, int status);
    QString makeQUserAgent() const;
    QThread* coreThread() const { return coreThread_.get(); }

private:
    struct LoginTexts {
        QString number;
        QString password; // the digest password
        QString plainPassword;
    };
    LoginTexts loginTexts() const; // a consistent copy

    void perform(std::function<void()> work);
    void stopThread();
    void initConfig();
    bool serversConfigured() const;
    void setServer(bool toggle); // resetServer() when toggling
    void resetServer() { setServer(true); }
    QList<stack::HostPort> allowedDestinations() const;
    void setQUserAgent();
    void failLogin(int status);
    void unregister(int goaway); // logout's account side
    void clearLoginData();
    void initRing();
    void destroyRing();
    void reportLoginOK();
    void reportLoginError(int status);
    void reportCallEnd(int reason);

    platform::UserDefaults& defaults_;
    const platform::Deployment& deployment_;
    platform::AudioSession& audio_;
    std::unique_ptr<EngineStack> ownedStack_;
    EngineStack& stack_;
    std::function<quint32()> random_;

    std::unique_ptr<QThread> coreThread_;
    std::unique_ptr<QObject> coreContext_; // lives on coreThread_; queued twins run in it
    PresenceSession* xmppCore;
    std::atomic<int> accID{-1};
    std::atomic<int> callID{-1};
    mutable QMutex textMutex_; // the three texts below
    QString userNumber;
    QString userPassword;      // upper-case MD5 hex: the digest and presence password
    QString userPlainPassword; // memory only, for the failover login
    std::atomic<int> userState{0};
    std::atomic<int> callState{0};
    std::atomic<bool> rdsOK{false};
    std::atomic<bool> retryRDS{false};
    std::atomic<bool> configOK{false};
    std::atomic<VoIPDelegate*> voipDelegate_{nullptr};

    bool stackStarted_ = false;   // engine thread
    bool startAttempted_ = false; // so a failing start cannot fail over again and again
    QByteArray qUserAgent_;
    std::unique_ptr<stack::ToneGenerator> ringback_;
    std::unique_ptr<stack::ToneGenerator> ring_;
    int ringbackSlot_ = -1;
    int ringSlot_ = -1;
    std::atomic<bool> ringing_{false};
    std::atomic<int> callEndReports_{0}; // to tell whether makeCall already reported the end
};
