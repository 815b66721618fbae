// SPDX-License-Identifier: GPL-3.0-or-later
// The stack's user agent: the one shared instance that owns the endpoint, the SIP transport,
// the module set and the "pjsua" worker threads. Lifecycle: create() -> addStep() by the
// account, media and call layers -> init() -> createUdpTransport() -> media transports ->
// start(); destroy() tears it all down and a fresh create() may follow. Left to the end of
// the process instead, its destructor stops the workers and drops the rest quietly.
// Called from the engine thread; every call takes the stack lock (destroy() stops the
// workers before it does).
#pragma once

#include "VuDOZAD/Stack/base/Clock.h"
#include "VuDOZAD/Stack/sip/Endpoint.h"
#include "VuDOZAD/Stack/sip/TransportConfig.h"
#include "VuDOZAD/Stack/ua/UaConfig.h"

#include <QList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace stack {

class Account;
class CallLayer;
class CodecManager;
class Conference;
class MediaSubsystem;
class OptionsResponder;
class SipMessage;
struct AccountConfig;
struct AccountInfo;
struct CallInfo;
struct MediaConfig;
struct MessageData;
struct RtpTransportConfig;

class UserAgent {
public:
    // Where a step runs in init(), ascending; steps of one stage run in the order added. The
    // built-in steps take Transactions, Options and Workers; a layer registers its own, e.g.
    //   ua->addStep({"media", UserAgent::InitMedia, initMedia, UserAgent::DestroyMedia,
    //                destroyMedia});
    // Steps run with the stack lock held and the endpoint in place.
    enum InitStage {
        InitTransactions = 100,
        InitUaLayer = 200,
        InitApplication = 300,
        InitOutboundProxies = 400,
        InitCalls = 500,
        InitMedia = 600,
        InitOptions = 700,
        InitWorkers = 800,
    };
    // Where a step runs in destroy(), ascending: workers stop first, then calls are hung up,
    // media destroyed, accounts un-REGISTERed (waiting with pollEvents()), and so on.
    enum DestroyStage {
        DestroyWorkers = 100,
        DestroyCalls = 200,
        DestroyMedia = 300,
        DestroyAccounts = 400,
        DestroyOptions = 500,
        DestroyUaLayer = 600,
        DestroyTransport = 700,
        DestroyTransactions = 800,
    };
    struct Step {
        QByteArray name;
        int initStage = InitApplication;
        std::function<int(UserAgent&)> init; // a status; failure aborts init()
        int destroyStage = DestroyUaLayer;
        std::function<void(UserAgent&)> destroy; // runs only when init succeeded
    };

    // How long destroy() waits for the answer to an account's un-REGISTER.
    static constexpr int kUnregisterWaitMs = 4000;

    // Makes the shared instance; InvalidOperation when one exists. `clock` (not owned) must
    // outlive it; null: the steady clock.
    static int create(const Clock* clock = nullptr);
    static UserAgent* instance();
    // Tears everything down in destroy-stage order; success when nothing exists.
    static int destroy();

    // Registers a layer's step; only between create() and init(), and only before the
    // workers start and after they stop (InvalidArgument otherwise).
    int addStep(Step step);
    // Copies `config` and runs the steps in init-stage order; any failure destroys the
    // whole user agent and returns the status.
    int init(const UaConfig& config);
    // The same with the media subsystem (codecs, bridge), made at the InitMedia stage.
    int init(const UaConfig& config, const MediaConfig& media);
    // The call slot's RTP/RTCP transport, made once and reused by every call.
    int createMediaTransports(const RtpTransportConfig& config);
    // The SIP UDP transport (bind retry, scrambling key from `config`); one per user agent.
    int createUdpTransport(const TransportConfig& config, int* transportId = nullptr);
    int start();

    Endpoint& endpoint() { return *endpoint_; }
    const UaConfig& config() const { return config_; }
    void setQUserAgent(const QByteArray& value) { config_.quserAgent = value; }
    // Handles socket and timer events for at most `maxWaitMs`; for waits inside destroy
    // steps, when the workers are stopped.
    int pollEvents(int maxWaitMs);
    bool isStarted() const { return started_; }
    // Media, after init with a MediaConfig (null before).
    MediaSubsystem* media() { return media_.get(); }
    Conference& conference();
    CodecManager& codecManager();

    // The one account (slot 0, see Account); InvalidOperation before init().
    int addAccount(const AccountConfig& config, bool isDefault, int* id);
    int setRegistration(int id, bool renew);
    int deleteAccount(int id, int goaway); // goaway 1: un-REGISTER with "QBackground: 1"
    int goAwayAccount(int id);
    int clearAccount(int id); // drops the account without sending anything
    int accountInfo(int id, AccountInfo& info) const;
    bool isAccountValid(int id) const;
    int accountCount() const;
    Account* account() const { return account_.get(); }
    // On requests: "User-Agent" and "QUser-Agent" when user_agent is set, then `data`.
    int applyMessageData(SipMessage& request, const MessageData* data) const;

    // The one call slot (see CallLayer); InvalidOperation before init().
    int makeCall(int accId, const QByteArray& dest, unsigned options, void* userData,
                 const MessageData* msgData, int* callId);
    int hangupCall(int id, int code = 0, const QByteArray& reason = {},
                   const MessageData* msgData = nullptr);
    void hangupAllCalls();
    int answerCall(int id, int code, const QByteArray& reason = {},
                   const MessageData* msgData = nullptr);
    int callInfo(int id, CallInfo& info) const;
    int sendCallRequest(int id, const QByteArray& method, const MessageData* msgData);
    int callCount() const;

    // Without destroy() (the shared instance at process exit): the workers stop and the
    // layers go in destroy order, sending nothing and reporting nothing.
    ~UserAgent();

private:
    explicit UserAgent(const Clock& clock);
    QList<Step> builtInSteps();
    void startWorkers(int count);
    void stopWorkers();
    void runDestroySteps();

    static std::unique_ptr<UserAgent>& shared();
    static Step accountStep();
    static Step callStep();

    std::unique_ptr<Clock> ownedClock_;
    const Clock& clock_;
    UaConfig config_;
    QList<Step> steps_;
    QList<Step> initialized_;
    bool initCalled_ = false;
    bool started_ = false;
    std::unique_ptr<Endpoint> endpoint_;
    std::unique_ptr<OptionsResponder> options_;
    std::unique_ptr<Account> account_;
    std::unique_ptr<CallLayer> calls_;
    std::unique_ptr<MediaSubsystem> media_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stopWorkers_{false};
};

} // namespace stack
