// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/guided/GuidedRun.h"

#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Core/Contacts/ContactViewController.h"
#include "DKVoip/Core/Contacts/DetailContactViewController.h"
#include "DKVoip/Core/Recents/DKHeadView.h"
#include "DKVoip/Core/Recents/LatestCallViewController.h"
#include "DKVoip/Core/Settings/AboutZLViewController.h"
#include "DKVoip/Core/Settings/SettingViewController.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/UI/TickerLabel.h"
#include "e2e/support/WaitFor.h"
#include "support/ui/Touch.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <cstdio>

namespace {

// The callee is typed in two parts. left(3), which is "139", goes into the dial pad search, and
// mid(3), which is "00000001", is typed at the calling step, so the pad ends up holding the whole
// number.
constexpr const char* kEchoCallee = "13900000001";
// The number of last lines shown from each log when a step fails.
constexpr int kLogTailLines = 30;

} // namespace

// The members are built in the header's order. app_ comes before user_, which needs
// app_.delegate().
GuidedRun::GuidedRun(const RunEnvironment& run, const QString& outDir)
    : run_(run), outDir_(outDir),
      app_(run, InProcessApp::Sound::Deployment, AppLogFile::Echo::FileOnly),
      user_(app_.delegate()), sip_(run.sipControlPort()), callee_(kEchoCallee) {}

// The output folder is made and the app started before any step runs. Each step returns an empty
// string on success or a reason; the run stops at the first reason.
int GuidedRun::exec() {
    QDir().mkpath(outDir_);
    app_.start();
    const QString phone = run_.demoPhone(), password = run_.demoPassword();
    // A stored account logs itself in: the walk starts at home, without the login steps.
    const bool stored = UConfig::hasUserInfo();
    const Step steps[] = {
        {"welcome", [this] { return user_.waitWelcome(); }, false, true},
        {"login-filled",
         [&] {
             const QString why = user_.openLogin();
             return why.isEmpty() ? user_.fillLogin(phone, password) : why;
         },
         false, true},
        {"home-recents", [this, stored] { return homeRecents(stored); }, true},
        {"dialpad-search", [this] { return dialPadSearch(); }, false},
        {"calling",
         [this] {
             const QString why = user_.typeOnDialPad(callee_.mid(3));
             return why.isEmpty() ? user_.pressDial() : why;
         },
         true},
        {"talking", [this] { return user_.waitTalking(); }, true},
        {"keypad", [this] { return keypadFive(); }, true},
        {"card",
         [this] {
             const QString why = user_.hangUp();
             if (!why.isEmpty())
                 return why;
             // The end-of-call card counts only once the call screen exists, has an end view and
             // that view is shown, within one step's time.
             const bool card = waitFor(
                 [this] {
                     CallViewController* call = user_.callScreen();
                     return call && call->endView() && call->endView()->isVisible();
                 },
                 DialerUser::kStepMs);
             // Runs events even if the card never showed, so the picture below catches the card
             // fully grown.
             runEventsFor(400); // the card grows in 0.3 s
             return card ? QString() : QStringLiteral("no end-of-call card");
         },
         true},
        {"recents-after", [this] { return recentsAfter(); }, false},
        {"contacts", [this] { return user_.showTab(DialerUser::Tab::Contacts); }, false},
        {"detail", [this] { return contactDetail(); }, false},
        {"settings",
         [this] {
             const QString why = user_.goBack();
             return why.isEmpty() ? user_.showTab(DialerUser::Tab::Settings) : why;
         },
         false},
        {"about", [this] { return aboutPage(); }, false},
    };
    // Only the steps that run are counted. With a stored account the first two are skipped, so
    // home-recents is labelled "01-home-recents" rather than "03-home-recents".
    int number = 0;
    for (const Step& step : steps) {
        if (stored && step.loginOnly)
            continue;
        ++number;
        const QString label =
            QStringLiteral("%1-%2").arg(number, 2, 10, QLatin1Char('0')).arg(step.name);
        const QString why = step.act();
        if (!why.isEmpty()) {
            // The result of this picture is ignored, because the failure is reported either way.
            grabPng(outDir_ + '/' + label + "-failed.png"); // what the screen showed instead
            reportFailure(label, step.callLog, why);
            return 1;
        }
        const QString png = outDir_ + '/' + label + ".png";
        if (!grabPng(png)) {
            reportFailure(label, false, "the picture could not be written to " + png);
            return 1;
        }
        // Flushed so that each line shows at once when stdout is a pipe.
        std::printf("guided: %s ok\n", qPrintable(label));
        std::fflush(stdout);
    }
    return 0;
}

// Home after the login, once the minutes header has its answer and its counter and ring have
// stopped moving: a picture mid-roll shows digits half way between two values.
QString GuidedRun::homeRecents(bool stored) {
    // A stored account waits for the home screen, while a new one submits the filled login.
    // Registration and, for a stored account, the daily gift follow only while no reason has been
    // given.
    QString why = stored ? user_.waitHome() : user_.submitLogin();
    if (why.isEmpty())
        why = user_.waitRegistered();
    // The stored account's start is the day's first login: its gift pops up.
    if (why.isEmpty() && stored)
        why = user_.takeDailyGift();
    if (!why.isEmpty())
        return why;
    // Polling keeps going while the recents screen is missing. With no header there is nothing to
    // settle. Otherwise the minutes need an answer, either a value or the no-data state, and both
    // the counter and the ring must be still.
    const bool settled = waitFor(
        [this] {
            const LatestCallViewController* recents = user_.recents();
            if (!recents)
                return false;
            const DKHeadView* head = recents->heaerdView();
            if (!head)
                return true;
            const bool answered = !recents->strMinute().isNull() || head->isNotData();
            const ui::TickerLabel* ticker = head->tickerLabel();
            return answered && !(ticker && ticker->isRolling()) && !recents->ringFill().isRunning();
        },
        DialerUser::kStepMs);
    return settled ? QString() : QStringLiteral("the minutes header did not settle");
}

QString GuidedRun::dialPadSearch() {
    QString why = user_.openDialPad();
    if (why.isEmpty())
        why = user_.typeOnDialPad(callee_.left(3));
    if (!why.isEmpty())
        return why;
    const LatestCallViewController* recents = user_.recents();
    // Passes when either the phone or the name search found something for the three typed digits.
    return recents->searchByPhone().isEmpty() && recents->searchByName().isEmpty()
               ? QStringLiteral("the live search found no contact for ") + callee_.left(3)
               : QString();
}

QString GuidedRun::keypadFive() {
    const QString why = user_.pressKeypadKey(QStringLiteral("5"));
    if (!why.isEmpty())
        return why;
    // The SIP server's status lists the bodies of the INFO messages it received; the step waits
    // for this exact body to appear among them.
    const QString info = QStringLiteral("Signal=5\r\nDuration=160");
    const bool seen =
        waitFor([this, &info] { return sip_.status().value("infos").toArray().contains(info); },
                DialerUser::kStepMs);
    return seen ? QString() : QStringLiteral("the SIP server saw no INFO for the key 5");
}

QString GuidedRun::recentsAfter() {
    const QString why = user_.waitCallScreenGone();
    if (!why.isEmpty())
        return why;
    const LatestCallViewController* recents = user_.recents();
    if (!recents)
        return "the recents tab is not in front";
    // The newest run's first call must be to the callee. value(0) gives an empty call for an empty
    // run, which fails the comparison.
    const QList<CallRun>& runs = recents->dataArray();
    return !runs.isEmpty() && runs.first().value(0).address == callee_
               ? QString()
               : QStringLiteral("the new call is not the first row of the recents tab");
}

QString GuidedRun::contactDetail() {
    // The contact is looked up by the callee's number. An unknown number gives a contact with an
    // empty name, which is refused here.
    const ZLContact owner = ContactManager::sharedContactManager().contactPhoneDic().value(callee_);
    if (owner.name.isEmpty())
        return "no contact owns " + callee_;
    auto* contacts = qobject_cast<ContactViewController*>(user_.frontScreen());
    if (!contacts)
        return "the contacts list is not in front";
    const QString why = user_.tapRow(contacts->contactTableView(), owner.name);
    if (!why.isEmpty())
        return why;
    auto* detail = qobject_cast<DetailContactViewController*>(user_.frontScreen());
    if (!detail)
        return "the contact detail is not in front";
    // The detail must list at least one call, which the call made earlier in this walk provides.
    return detail->zlCallsArr().isEmpty() ? QStringLiteral("the detail lists no call of today")
                                          : QString();
}

QString GuidedRun::aboutPage() {
    auto* settings = qobject_cast<SettingViewController*>(user_.frontScreen());
    if (!settings)
        return "the settings list is not in front";
    // Taps the settings row with this exact title, then checks that the about screen is the one in
    // front.
    const QString why = user_.tapRow(settings->tableView(), QStringLiteral("关于ZOdu"));
    if (!why.isEmpty())
        return why;
    return qobject_cast<AboutZLViewController*>(user_.frontScreen())
               ? QString()
               : QStringLiteral("the about page is not in front");
}

// Every failure shows the tail of the dialer's log. The SIP server's log is added only for steps
// whose callLog flag is set.
void GuidedRun::reportFailure(const QString& label, bool callLog, const QString& why) const {
    std::fprintf(stderr, "guided: %s failed: %s\n", qPrintable(label), qPrintable(why));
    std::fprintf(stderr, "guided: the dialer's log (%s) ends:\n%s\n", qPrintable(app_.log().path()),
                 qPrintable(app_.log().tail(kLogTailLines)));
    if (callLog)
        std::fprintf(stderr, "guided: the SIP server's log (%s) ends:\n%s\n",
                     qPrintable(run_.sipServerLog()),
                     qPrintable(AppLogFile::tailOf(run_.sipServerLog(), kLogTailLines)));
}
