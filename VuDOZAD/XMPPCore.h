// SPDX-License-Identifier: GPL-3.0-or-later
// The presence session beside the SIP registration: announces presence, answers pings and
// turns a "conflict" stream error (the same number logged in elsewhere) into the engine's
// logout and onKicked. The *Sync calls come from the engine thread and wait (at most 2 s) for
// their task on the XMPP thread "xmppCore", where all session state and events live.
#pragma once

#include "VuDOZAD/PresenceSession.h"
#include "VuDOZAD/XMPPConfig.h"
#include "VuDOZAD/XMPPStream.h"

#include <QMutex>
#include <atomic>
#include <functional>
#include <memory>

class VoIPDelegate;
class XMPPAutoPing;
class XMPPCoreQueue;
class XMPPIQResponder;
class XMPPReconnect;

class XMPPCore : public PresenceSession {
public:
    static constexpr const char* kResource = "IOS-Pelmora"; // the same on every device

    // Created on first use from the deployment file and user defaults; a test may install
    // its own with platform::ScopedShared<XMPPCore>.
    static XMPPCore& sharedInstance();
    explicit XMPPCore(XMPPConfig config);
    ~XMPPCore() override; // closes the stream and joins the XMPP thread

    bool loginSync(const QString& number, const QString& password) override; // always true
    void logoutSync() override;
    void goAwaySync() override;
    bool reLoginSync(); // again with the stored number and password; true
    bool startSync() { return true; }
    void stopSync() {}

    bool isOnline() const { return isOnline_.load(); }
    VoIPDelegate* voipDelegate() const { return voipDelegate_.load(); }
    void setVoipDelegate(VoIPDelegate* delegate) override { voipDelegate_.store(delegate); }

    // The engine's logout run on a kick, on the XMPP thread: it must queue its work to the
    // engine thread and return at once. The engine installs it when it sets this session up;
    // none installed, the kick only reports onKicked.
    void setKickLogout(std::function<void()> logout);
    // Test-only: sees every stanza on the wire (sent or received), SASL payloads stripped.
    void setWireObserver(std::function<void(bool sent, const QString& data)> observer);

private:
    void runSync(const char* name, std::function<void()> task); // posts, waits at most 2 s
    void login(const QString& number, const QString& password); // loginSync on the XMPP thread
    bool connect();
    void disconnect();
    void onKicked();
    void onLoginResult(bool ok);
    void updateMyStatus(bool online);
    void initConfig() {}
    void initStream();
    void destroyStream();
    void onAuthenticated();
    void onStreamEnded(XMPPStream::End how);
    void goAway(); // goAwaySync's work on the XMPP thread
    bool send(const char* stanza);

    const XMPPConfig config_;
    std::unique_ptr<XMPPCoreQueue> xmppCoreQueue;
    std::unique_ptr<XMPPAutoPing> xmppAutoPing;
    std::unique_ptr<XMPPReconnect> xmppReconnect;
    std::unique_ptr<XMPPStream> xmppStream;
    std::unique_ptr<XMPPIQResponder> iqResponder_;
    QString myUNumber;
    QString myPassword;
    QString myJID;
    std::atomic<bool> isOnline_{false};
    std::atomic<VoIPDelegate*> voipDelegate_{nullptr};
    bool connectPending_ = false; // a login waits for the old stream to close
    mutable QMutex kickLogoutMutex_;
    std::function<void()> kickLogout_;
};
