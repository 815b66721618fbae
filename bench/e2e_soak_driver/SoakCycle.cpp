// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoakCycle.h"

#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "VuDOZAD/VoIPEngine.h"
#include "VuDOZAD/XMPPCore.h"
#include "support/ControlLine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>
#include <QThread>

namespace {

// Every waitFor that has no other limit in this file uses this bound.
constexpr int kStepMs = 15000; // the longest any step may take
constexpr int kMediaMs = 1000; // talk time of each call
// Used as a number to compare with the server's "codec", and as the text "18" to look up the rtp
// counters.
constexpr int kG729 = 18;
constexpr int kServerPollMs = 100; // asking the SIP server how far it got

QString withReason(const QString& step, int reason) {
    return QStringLiteral("%1 (release reason %2)").arg(step).arg(reason);
}

} // namespace

// Setting checked to -everyMs makes done() run on the very first pass, and after that at most once
// every everyMs. The timeout is tested only after a due check, so a step that finishes exactly at
// the limit can still succeed.
bool SoakCycle::waitFor(const std::function<bool()>& done, int timeoutMs, int everyMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 checked = -everyMs;
    for (;;) {
        if (clock.elapsed() - checked >= everyMs) {
            checked = clock.elapsed();
            if (done())
                return true;
        }
        if (clock.elapsed() > timeoutMs)
            return false;
        // Handling events here lets queued notifications and socket traffic reach this thread
        // while waiting. The 5 ms sleep stops the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
}

QJsonObject SoakCycle::serverStatus() const {
    return sendControlLine(setup_.controlPort, {{QStringLiteral("cmd"), QStringLiteral("status")}});
}

// The steps run in a fixed order through member pointers. The first one to return a message ends
// the cycle, so later steps never run on a broken state.
QString SoakCycle::run() {
    for (const auto step : {&SoakCycle::login, &SoakCycle::call, &SoakCycle::hangUp,
                            &SoakCycle::checkMedia, &SoakCycle::logout}) {
        const QString failed = (this->*step)();
        if (!failed.isEmpty())
            return failed;
    }
    return QString();
}

QString SoakCycle::login() {
    const int logins = events_.logins, errors = events_.loginErrors;
    // The unregister count is recorded before logging in, so that logout can tell whether its own
    // un-REGISTER reached the server.
    unregistersBefore_ = serverStatus().value(QStringLiteral("unregisters")).toArray().size();
    VoIPEngine::shared().login(setup_.number, setup_.password);
    // The counter values are taken before login, so only new events count. If both counters grew,
    // the error wins.
    if (!waitFor([&] { return events_.logins > logins || events_.loginErrors > errors; }, kStepMs))
        return QStringLiteral("login (REGISTER): no answer");
    if (events_.loginErrors > errors)
        return QStringLiteral("login (REGISTER): error %1").arg(events_.lastLoginError.load());
    if (!waitFor([] { return XMPPCore::sharedInstance().isOnline(); }, kStepMs))
        return QStringLiteral("login (XMPP session)");
    return QString();
}

QString SoakCycle::call() {
    const int answered = events_.answered, ended = events_.ended;
    // With a presenter, the call goes through the call screen with a record of the callee and the
    // current time. Otherwise the engine places it directly.
    if (setup_.presenter) {
        ZLCall record;
        record.address = setup_.callee;
        record.date = quint64(QDateTime::currentMSecsSinceEpoch());
        if (!CallViewController::open(setup_.presenter, setup_.callee, QString(), record))
            return QStringLiteral("call screen (open)");
    } else {
        VoIPEngine::shared().call(setup_.callee);
    }
    if (!waitFor([&] { return events_.answered > answered || events_.ended > ended; }, kStepMs))
        return QStringLiteral("call (answer): none");
    if (events_.ended > ended)
        return withReason(QStringLiteral("call (answer): ended first"), events_.lastEndReason);
    // The result is ignored on purpose: if one second passes with no end, that counts as the media
    // time completed.
    waitFor([&] { return events_.ended > ended; }, kMediaMs);
    if (events_.ended > ended)
        return withReason(QStringLiteral("call (1 s of media): ended early"),
                          events_.lastEndReason);
    return QString();
}

QString SoakCycle::hangUp() {
    const int ended = events_.ended;
    if (setup_.presenter) {
        auto* screen =
            qobject_cast<CallViewController*>(setup_.presenter->presentedViewController());
        if (!screen || !screen->endButton())
            return QStringLiteral("hang-up: no call screen");
        // Clicking the screen's end button tests the same hang-up path a user would take.
        QTest::mouseClick(screen->endButton(), Qt::LeftButton);
    } else {
        VoIPEngine::shared().endCall();
    }
    if (!waitFor([&] { return events_.ended > ended; }, kStepMs))
        return QStringLiteral("hang-up: the call did not end");
    // With a call screen, the step also waits until nothing is presented any more.
    if (setup_.presenter &&
        !waitFor([&] { return !setup_.presenter->presentedViewController(); }, kStepMs))
        return QStringLiteral("call screen (close)");
    return QString();
}

QString SoakCycle::checkMedia() {
    const QJsonArray calls = serverStatus().value(QStringLiteral("calls")).toArray();
    // Missing fields read as 0, so an empty call list fails with "codec 0, 0 in, 0 out".
    const QJsonObject last = calls.isEmpty() ? QJsonObject() : calls.last().toObject();
    const QJsonObject rtp = last.value(QStringLiteral("rtp")).toObject();
    const QString g729 = QString::number(kG729);
    const int rx = rtp.value(QStringLiteral("rx")).toObject().value(g729).toInt();
    const int tx = rtp.value(QStringLiteral("tx")).toObject().value(g729).toInt();
    // The call passes only if the codec is 18 and packets with that number were counted in both
    // directions.
    if (last.value(QStringLiteral("codec")).toInt() != kG729 || rx == 0 || tx == 0)
        return QStringLiteral("media (G.729 both ways): codec %1, %2 in, %3 out")
            .arg(last.value(QStringLiteral("codec")).toInt())
            .arg(rx)
            .arg(tx);
    return QString();
}

QString SoakCycle::logout() {
    VoIPEngine::shared().logout();
    const auto unregistered = [this] {
        return serverStatus().value(QStringLiteral("unregisters")).toArray().size() >
               unregistersBefore_;
    };
    // The || stops early, so the server is not polled if the engine never went offline. The server
    // check polls every 100 ms because each poll is a request on the control line.
    if (!waitFor([] { return !VoIPEngine::shared().isOnline(); }, kStepMs) ||
        !waitFor(unregistered, kStepMs, kServerPollMs))
        return QStringLiteral("logout (un-REGISTER)");
    if (!waitFor([] { return !XMPPCore::sharedInstance().isOnline(); }, kStepMs))
        return QStringLiteral("logout (XMPP)");
    return QString();
}

// Every step runs whatever state the failed cycle left behind. The final wait's result is ignored,
// so the next cycle starts either way.
void SoakCycle::recover() {
    VoIPEngine::shared().endCall();
    if (setup_.presenter && setup_.presenter->presentedViewController())
        setup_.presenter->dismiss(false);
    VoIPEngine::shared().logout();
    waitFor(
        [] { return !VoIPEngine::shared().isOnline() && !XMPPCore::sharedInstance().isOnline(); },
        kStepMs);
}
