// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's thread, commands, login and logout, and the registration results.
#include "VuDOZAD/VoIPCore.h"

#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/ThreadHandOver.h"
#include "Platform/Foundation/UserDefaults.h"
#include "VuDOZAD/PresenceSession.h"
#include "VuDOZAD/UserAgentStack.h"
#include "VuDOZAD/VoIPCoreSettings.h"
#include "VuDOZAD/VoIPDelegate.h"
#include "VuDOZAD/VoIPUtil.h"
#include "VuDOZAD/XMPPCore.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/ToneGenerator.h"
#include "VuDOZAD/Stack/sip/SipUri.h"

#include <QRandomGenerator>

using namespace voipsettings;

namespace {

constexpr char kBanner[] = "VuDOZAD For iOS V1.0.1.702";
// The upper bound loginSync accepts for kRegInterval; 1 to 3600 pass.
constexpr int kMaxRegInterval = 3600;

} // namespace

VoIPCore& VoIPCore::sharedInstance() {
    // Made once (the initialisation is locked) and never released.
    static VoIPCore* const instance = [] {
        XMPPCore& xmpp = XMPPCore::sharedInstance();
        Dependencies dependencies;
        dependencies.presence = &xmpp;
        auto* core = new VoIPCore(std::move(dependencies));
        // A kick from the presence session queues logout, so logoutSync runs on the engine thread.
        xmpp.setKickLogout([core] { core->logout(); });
        return core;
    }();
    return *instance;
}

// ownedStack_ is made only when no stack is injected; it is declared before stack_, so stack_ can
// bind to *ownedStack_ here, and reordering the members would bind a null pointer.
VoIPCore::VoIPCore(Dependencies dependencies)
    : defaults_(dependencies.defaults ? *dependencies.defaults : platform::UserDefaults::shared()),
      deployment_(dependencies.deployment ? *dependencies.deployment
                                          : platform::Deployment::shared()),
      audio_(dependencies.audio ? *dependencies.audio : platform::AudioSession::shared()),
      ownedStack_(dependencies.stack ? nullptr : std::make_unique<UserAgentStack>()),
      stack_(dependencies.stack ? *dependencies.stack : *ownedStack_),
      random_(dependencies.random ? std::move(dependencies.random)
                                  : [] { return QRandomGenerator::global()->generate(); }),
      coreThread_(std::make_unique<QThread>()), coreContext_(std::make_unique<QObject>()),
      xmppCore(dependencies.presence) {
    // Commands issued before the thread runs wait in the context's event queue.
    coreThread_->setObjectName(QStringLiteral("VoIPCore"));
    // The context is moved before the thread starts, so posted work runs on the engine thread.
    coreContext_->moveToThread(coreThread_.get());
    coreThread_->start();
}

VoIPCore::~VoIPCore() {
    // An engine made with its own dependencies (tests) takes its stack down with it.
    platform::runOn(coreContext_.get(), [this] { stopSync(); });
    stopThread();
}

void VoIPCore::stopThread() {
    coreThread_->quit();
    coreThread_->wait();
}

void VoIPCore::perform(std::function<void()> work) {
    // Every command is posted to coreContext_, so commands run one at a time, in posting order, on
    // the engine thread.
    platform::postTo(coreContext_.get(), std::move(work));
}

void VoIPCore::start() {
    perform([this] { startSync(); });
}

void VoIPCore::stop() {
    perform([this] { stopSync(); });
}

void VoIPCore::login(const QString& number, const QString& password) {
    login(number, password, std::nullopt);
}

void VoIPCore::login(const QString& number, const QString& password,
                     std::optional<int> failoverGeneration) {
    // Null texts are ignored silently; empty but non-null texts go through.
    if (number.isNull() || password.isNull())
        return;
    {
        // All three texts are written under textMutex_, so loginTexts never mixes two logins.
        QMutexLocker locker(&textMutex_);
        userNumber = number;
        userPlainPassword = password;
        // The digest uses the upper-case MD5 hex, while the plain text is kept for the failover
        // login.
        userPassword = VoIPUtil::md5(password).toUpper();
    }
    perform([this, failoverGeneration] {
        // Only the failover path passes a generation; it is compared when the work runs, not when
        // it is queued.
        if (failoverGeneration && *failoverGeneration != loginGeneration_.load())
            return; // a logout came after the failed login: the failover is cancelled
        loginSync();
    });
}

void VoIPCore::logout() {
    perform([this] { logoutSync(); });
}

bool VoIPCore::isOffline() const {
    const int state = userState.load();
    // State 3, set while unregistering, also counts as offline.
    return state == 0 || state == 3;
}

void VoIPCore::setVoipDelegate(VoIPDelegate* delegate) {
    voipDelegate_.store(delegate);
    // The presence session, when there is one, gets the same delegate.
    if (xmppCore)
        xmppCore->setVoipDelegate(delegate);
}

QString VoIPCore::makeQUserAgent() const {
    QStringList parts;
    if (const QString number = loginTexts().number; !number.isEmpty())
        parts.append(number);
    parts.append(QLatin1String(kBanner) + u'@' + VoIPUtil::getDevInfo());
    parts.append(QStringLiteral("3"));
    parts.append(QStringLiteral("2"));
    const std::optional<QStringList> addresses = VoIPUtil::getLocalIPs();
    parts.append(addresses && !addresses->isEmpty() ? addresses->join(u';')
                                                    : QStringLiteral("127.0.0.1"));
    return parts.join(u'*');
}

VoIPCore::LoginTexts VoIPCore::loginTexts() const {
    QMutexLocker locker(&textMutex_);
    return {userNumber, userPassword, userPlainPassword};
}

void VoIPCore::setQUserAgent() {
    // Rebuilt at each login, so the value carries the current number.
    qUserAgent_ = makeQUserAgent().toUtf8();
    stack_.setQUserAgent(qUserAgent_);
}

bool VoIPCore::loginSync() {
    // An account still in place is unregistered first, which also logs the presence session out
    // and advances the generation.
    if (accID.load() != -1)
        logoutSync();
    // A failed start goes through failLogin as kErrorStackStart, which may still fail over.
    if (!startSync()) {
        failLogin(kErrorStackStart);
        return false;
    }
    setQUserAgent();
    const auto [number, password, plainPassword] = loginTexts();
    const QByteArray server = defaults_.stringForKey(kSIPServer).toUtf8();
    stack::AccountConfig account;
    // The account id "sip:<number>@<server>" and the registrar "sip:<server>" are both checked
    // before anything is sent.
    account.id = "sip:" + number.toUtf8() + '@' + server;
    account.regUri = "sip:" + server;
    // verifySipUrl also refuses texts over 256 bytes.
    if (stack::verifySipUrl(account.id) != stack::Status::Success ||
        stack::verifySipUrl(account.regUri) != stack::Status::Success) {
        failLogin(kErrorAccountUri);
        return false;
    }
    // One digest credential for any realm ("*"): the user is the number and the secret is the MD5
    // text.
    account.credentials = {stack::Credential{"*", "Digest", number.toUtf8(), password.toUtf8()}};
    account.allowedDestinations = allowedDestinations();
    account.mwiEnabled = false;
    account.allowContactRewrite = defaults_.boolForKey(kEnableNat);
    const qint64 interval = defaults_.integerForKey(kRegInterval);
    // A value out of range, such as 0 or 7200, fails as kErrorRegInterval before anything is sent;
    // kAliveInterval and kRedirectLimit are not range-checked.
    if (interval < 1 || interval > kMaxRegInterval) {
        failLogin(kErrorRegInterval);
        return false;
    }
    account.regTimeout = int(interval);
    account.kaInterval = int(defaults_.integerForKey(kAliveInterval));
    account.redirectLimit = int(defaults_.integerForKey(kRedirectLimit));

    // State 2 is set before addAccount because the first REGISTER's answer can reach onRegState
    // inside addAccount, and onRegState discards answers while the state is 0 or 3.
    userState.store(2);
    if (const int status = stack_.addAccount(account, true, accID);
        status != stack::Status::Success) {
        // On failure the state and the account id go back to offline and -1 before failLogin.
        userState.store(0);
        accID.store(-1);
        stack::reportError(QStringLiteral("VoIPCore"), QStringLiteral("Error adding new account"),
                           status);
        failLogin(kErrorAccountAdd);
        return false;
    }
    // The presence login starts once the SIP account is added, without waiting for the
    // registration result.
    if (xmppCore)
        xmppCore->loginSync(number, password);
    return true;
}

void VoIPCore::failLogin(int status) {
    userState.store(0);
    // Fails over only when no 301 has been seen and retryRDS is still set; exchange clears the
    // flag, so a second failure before the next unregister reaches the delegate.
    if (!rdsOK.load() && retryRDS.exchange(false)) {
        // Failover: the other server, once between two logouts. Queued, so a failed start's
        // queued stop runs first; a logout queued meanwhile cancels it (its generation moves on).
        const int generation = loginGeneration_.load();
        perform([this, generation] {
            if (loginGeneration_.load() != generation)
                return;
            // Switches the server, then logs in again with the stored texts, carrying the
            // generation so loginSync is skipped if a logout came in between.
            resetServer();
            const LoginTexts texts = loginTexts();
            login(texts.number, texts.plainPassword, generation);
        });
        return;
    }
    reportLoginError(status);
}

void VoIPCore::clearLoginData() {
    // Clears the account in the stack without deleting it, and leaves no account id behind.
    stack_.clearAccount(accID.load());
    accID.store(-1);
    userState.store(0);
}

void VoIPCore::onRegState(int accId) {
    const int state = userState.load();
    // Results that arrive while offline or unregistering only settle the state at 0.
    if (state == 0 || state == 3) {
        userState.store(0);
        return;
    }
    stack::AccountInfo info;
    // Results for another account id, or ones whose information cannot be read, are ignored.
    if (accId != accID.load() || stack_.accountInfo(accId, info) != stack::Status::Success)
        return;
    userState.store(2);
    const int status = info.status;
    // 200 means online; any other status clears the login and fails, which may fail over.
    if (status == 200) {
        userState.store(1);
        reportLoginOK();
        return;
    }
    // A 301 sets rdsOK, which blocks the failover. While the stack is redirecting, the result of
    // the new REGISTER is awaited; otherwise the 301 is handled as a failure.
    if (status == 301) {
        rdsOK.store(true);
        if (info.redirecting)
            return; // the stack has sent the REGISTER to the new registrar already
    }
    clearLoginData();
    failLogin(status);
}

void VoIPCore::logoutSync() {
    // Goaway 0 is a plain un-REGISTER.
    unregister(0);
    if (xmppCore)
        xmppCore->logoutSync();
}

void VoIPCore::goBackgroundSync() {
    unregister(1); // the un-REGISTER carries "QBackground: 1"
    if (xmppCore)
        xmppCore->goAwaySync();
}

void VoIPCore::unregister(int goaway) {
    // The generation advances first, so any failover already queued cancels itself.
    ++loginGeneration_;
    // State 3 during deleteAccount makes onRegState discard results that arrive meanwhile.
    userState.store(3);
    const int id = accID.load();
    // deleteAccount is called only for an id the stack still holds.
    if (id != -1 && stack_.isAccountValid(id))
        stack_.deleteAccount(id, goaway);
    accID.store(-1);
    userState.store(0);
    rdsOK.store(false);
    // Re-arms the failover and forgets any 301, ready for the next login.
    retryRDS.store(true);
}

void VoIPCore::reportLoginOK() {
    // The delegate is read once; with none set, nothing is reported.
    if (VoIPDelegate* delegate = voipDelegate_.load())
        delegate->onLoginOK();
}

void VoIPCore::reportLoginError(int status) {
    if (VoIPDelegate* delegate = voipDelegate_.load())
        delegate->onLoginError(status);
}
