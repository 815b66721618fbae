// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPCore.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"
#include "VuDOZAD/VoIPDelegate.h"
#include "VuDOZAD/XMPPAutoPing.h"
#include "VuDOZAD/XMPPCoreQueue.h"
#include "VuDOZAD/XMPPIQResponder.h"
#include "VuDOZAD/XMPPJID.h"
#include "VuDOZAD/XMPPLog.h"
#include "VuDOZAD/XMPPReconnect.h"

#include <QFileInfo>
#include <algorithm>

namespace {
// Fixed presence stanzas; all of them are ASCII.
const char* const kAvailable = "<presence type='available'/>";
const char* const kUnavailable = "<presence type='unavailable'/>";
const char* const kLogout = "<presence type='logout'/>";
} // namespace

XMPPCore& XMPPCore::sharedInstance() {
    // Defaults are registered before fromSettings reads them, so unset tuning keys give the
    // struct's values rather than warnings.
    return platform::sharedOrMade<XMPPCore>([] {
        platform::UserDefaults& defaults = platform::UserDefaults::shared();
        XMPPConfig::registerDefaults(defaults);
        return std::make_unique<XMPPCore>(
            XMPPConfig::fromSettings(platform::Deployment::shared(), defaults));
    });
}

XMPPCore::XMPPCore(XMPPConfig config)
    : config_(std::move(config)), xmppCoreQueue(std::make_unique<XMPPCoreQueue>()) {
    initConfig();
    // The stream objects are built on the XMPP thread, and the constructor blocks until that is
    // done.
    xmppCoreQueue->postAndWait([this] { initStream(); });
}

XMPPCore::~XMPPCore() {
    // The tear-down is queued before stop, so it runs on the XMPP thread before the thread is
    // joined.
    xmppCoreQueue->post([this] { destroyStream(); });
    xmppCoreQueue->stop(); // runs the tear-down, then joins
}

void XMPPCore::initStream() {
    xmppStream = std::make_unique<XMPPStream>(
        config_, XMPPStream::Events{[this] { onAuthenticated(); },
                                    [this](XMPPStream::End how) { onStreamEnded(how); }});
    // A domain that Nameprep rejects (a null result) is pinged as written.
    const QString domain = XMPPJID::prepare(config_.domain, "Nameprep");
    xmppAutoPing = std::make_unique<XMPPAutoPing>(domain.isNull() ? config_.domain : domain,
                                                  config_.pingInterval, config_.pingTimeout);
    iqResponder_ = std::make_unique<XMPPIQResponder>();
    xmppReconnect = std::make_unique<XMPPReconnect>(
        *xmppCoreQueue, config_.reconnectDelay, config_.reconnectInterval, [this] {
            // The callback only connects from Disconnected. A start that fails at once counts as
            // another drop, so the next try gets scheduled.
            if (xmppStream->state() == XMPPStream::State::Disconnected &&
                !xmppStream->connect(myJID, myPassword))
                xmppReconnect->onDropped();
        });
    xmppCoreQueue->setPoll([this](int wakeFd, int maxWaitMs) {
        // The ping is the only timer in the library while connected.
        const int ping = xmppAutoPing->msUntilNextPing();
        // A negative value means no limit, so when either side is negative the larger value is
        // taken: (-1, 5000) gives 5000 and (-1, -1) gives -1. Otherwise the smaller is taken:
        // (20000, 1500) gives 1500.
        const int wait =
            maxWaitMs < 0 || ping < 0 ? std::max(maxWaitMs, ping) : std::min(maxWaitMs, ping);
        return xmppStream->pollOnce(wakeFd, wait);
    });
}

void XMPPCore::destroyStream() {
    // The poll is cleared first so it no longer runs against objects about to go. The helpers
    // bound to the stream's connection go before the stream itself.
    xmppCoreQueue->setPoll({});
    xmppReconnect.reset();
    xmppAutoPing.reset();
    iqResponder_.reset();
    xmppStream.reset(); // disconnects, releases the connection and the context
    isOnline_ = false;
}

void XMPPCore::runSync(const char* name, std::function<void()> task) {
    // A timed-out task is not cancelled; it still runs on the XMPP thread later.
    if (!xmppCoreQueue->postAndWait(std::move(task)))
        qCWarning(lcXmpp) << name << "did not run within 2 s; it runs later";
}

bool XMPPCore::loginSync(const QString& number, const QString& password) {
    // The number and password are copied into the task because it can run after this call has
    // returned.
    runSync("loginSync", [this, number, password] { login(number, password); });
    return true;
}

void XMPPCore::login(const QString& number, const QString& password) {
    myUNumber = number;
    myPassword = password;
    QString failingPart;
    myJID = XMPPJID::make(number, config_.domain, QString::fromLatin1(kResource), &failingPart);
    // A number that cannot form a JID leaves the session offline without trying to connect.
    if (myJID.isNull()) {
        qCWarning(lcXmpp) << "XMPP login skipped: the" << failingPart << "is not usable in a JID";
        isOnline_ = false;
        return;
    }
    connect();
}

void XMPPCore::logoutSync() {
    runSync("logoutSync", [this] {
        // The logout stanza goes out only while online. The unavailable presence in goAway is sent
        // either way.
        if (isOnline_)
            send(kLogout);
        goAway();
    });
}

void XMPPCore::goAwaySync() {
    runSync("goAwaySync", [this] { goAway(); });
}

void XMPPCore::goAway() {
    isOnline_ = false;
    send(kUnavailable);
    // The pending login and the reconnect are cancelled before disconnecting, so the Requested end
    // that follows starts nothing new.
    connectPending_ = false;
    xmppReconnect->disarm();
    disconnect();
}

bool XMPPCore::reLoginSync() {
    runSync("reLoginSync", [this] {
        // If the stream is still connecting or closing when login runs, connect holds the new
        // login in connectPending_ until the old stream has ended.
        disconnect();
        login(myUNumber, myPassword);
    });
    return true;
}

void XMPPCore::setKickLogout(std::function<void()> logout) {
    const QMutexLocker lock(&kickLogoutMutex_);
    kickLogout_ = std::move(logout);
}

void XMPPCore::setWireObserver(std::function<void(bool, const QString&)> observer) {
    xmppCoreQueue->postAndWait(
        [this, observer = std::move(observer)] { xmppStream->setWireObserver(observer); });
}

bool XMPPCore::connect() {
    // An unreadable CA file fails the login at once, and no reconnect is armed for it.
    if (!config_.caFile.isEmpty() && !QFileInfo(config_.caFile).isReadable()) {
        qCWarning(lcXmpp) << "XMPP login failed: the CA file" << config_.caFile << "cannot be read";
        onLoginResult(false);
        return false;
    }
    switch (xmppStream->state()) {
    case XMPPStream::State::Connecting:
    case XMPPStream::State::Connected:
        // The same identity is already connecting or connected, so there is nothing to do.
        if (xmppStream->jid() == myJID && xmppStream->password() == myPassword)
            return true;
        // Another identity: the old stream goes, the new login follows once it has closed.
        if (isOnline_)
            updateMyStatus(false);
        connectPending_ = true;
        disconnect();
        return true;
    // A closing stream ends in Requested, which then starts the pending login.
    case XMPPStream::State::Closing:
        connectPending_ = true;
        return true;
    case XMPPStream::State::Disconnected:
        break;
    }
    // Reconnect is armed before connecting so that a failed start or a later drop can be retried.
    xmppReconnect->arm();
    xmppStream->forgetLoggedFailures();
    if (xmppStream->connect(myJID, myPassword))
        return true;
    qCWarning(lcXmpp) << "XMPP connection to" << config_.connectHost() << "could not start";
    onLoginResult(false);
    xmppReconnect->onDropped(); // a network failure: tried again later
    return false;
}

void XMPPCore::disconnect() {
    xmppStream->disconnect();
}

void XMPPCore::onAuthenticated() {
    // Reconnect learns of the success first. Ping and IQ answering then attach to the
    // authenticated connection, and presence goes out last.
    xmppReconnect->onAuthenticated();
    xmppAutoPing->start(xmppStream->conn());
    iqResponder_->start(xmppStream->conn());
    onLoginResult(true);
}

void XMPPCore::onStreamEnded(XMPPStream::End how) {
    // Ping and IQ answering stop on every kind of ending.
    xmppAutoPing->stop();
    iqResponder_->stop();
    switch (how) {
    case XMPPStream::End::Conflict:
        // A conflict is not retried; onKicked disarms the reconnect.
        onKicked();
        return;
    case XMPPStream::End::AuthRefused:
    case XMPPStream::End::PlainOnly:
        qCWarning(lcXmpp) << "XMPP login failed:"
                          << (how == XMPPStream::End::AuthRefused ? "authentication refused"
                                                                  : "no safe way to log in");
        xmppReconnect->disarm();
        onLoginResult(false);
        return;
    case XMPPStream::End::Requested:
        // Our own disconnect ended the stream; a login waiting on it starts now.
        updateMyStatus(false);
        if (connectPending_) {
            connectPending_ = false;
            connect();
        }
        return;
    case XMPPStream::End::Dropped:
        updateMyStatus(false);
        xmppReconnect->onDropped();
        return;
    }
}

void XMPPCore::onKicked() {
    qCWarning(lcXmpp) << "XMPP session replaced: the same number logged in elsewhere";
    isOnline_ = false;
    xmppReconnect->disarm();
    std::function<void()> logout;
    {
        const QMutexLocker lock(&kickLogoutMutex_);
        logout = kickLogout_;
    }
    if (logout)
        logout();
    if (VoIPDelegate* delegate = voipDelegate_.load())
        delegate->onKicked();
}

void XMPPCore::onLoginResult(bool ok) {
    updateMyStatus(ok);
}

void XMPPCore::updateMyStatus(bool online) {
    // The flag changes before the stanza is sent, whatever send returns.
    isOnline_ = online;
    send(online ? kAvailable : kUnavailable);
}

bool XMPPCore::send(const char* stanza) {
    // Latin-1 conversion keeps the ASCII stanzas byte for byte.
    return xmppStream->send(QString::fromLatin1(stanza));
}
