// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/support/DialerUser.h"

#include "DKVoip/AppDelegate/AppDelegate.h"
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/LoginRegister/LoginViewController.h"
#include "DKVoip/Core/LoginRegister/Login_Register_ViewController.h"
#include "DKVoip/Core/Recents/LatestCallViewController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/EditMenu.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "e2e/support/WaitFor.h"
#include "support/ui/Touch.h"

#include <QTest>

namespace {

// Lets a push, presentation or flip finish its animation.
constexpr int kAnimationMs = 700;
// At most this many taps on the dial button when the pad does not stay up.
constexpr int kPadAttempts = 3;
// How long each of those taps waits for the pad to rise.
constexpr int kPadRiseMs = 3000;

// Turns a reached state into the empty string that means success and a missed one into its reason;
// most steps below return through it.
QString unless(bool reached, const QString& why) {
    return reached ? QString() : why;
}

} // namespace

ui::ViewController* DialerUser::frontScreen() const {
    ui::Window* window = app_.window();
    ui::ViewController* screen = window ? window->rootViewController() : nullptr;
    // Descends from the window's root: a presented screen first, then the selected tab, then the
    // top of a navigation stack, until a screen has none of these. A tab bar holding a navigation
    // stack whose top is the recents tab gives the recents tab; no window gives null.
    while (screen) {
        if (ui::ViewController* presented = screen->presentedViewController())
            screen = presented;
        else if (auto* tabs = qobject_cast<ui::TabBarController*>(screen))
            screen = tabs->selectedViewController();
        else if (auto* navigation = qobject_cast<ui::NavigationController*>(screen))
            screen = navigation->topViewController();
        else
            break;
    }
    return screen;
}

bool DialerUser::isHome() const {
    ui::Window* window = app_.window();
    // Home means only that the root is the tab bar controller, so a call screen or alert presented
    // over it still counts as home.
    return window && qobject_cast<ui::TabBarController*>(window->rootViewController());
}

CallViewController* DialerUser::callScreen() const {
    return qobject_cast<CallViewController*>(frontScreen());
}

ui::AlertView* DialerUser::topAlert() {
    const QList<ui::AlertView*> alerts = ui::AlertView::visibleAlerts();
    // The last of the visible alerts is taken to be the one in front.
    return alerts.isEmpty() ? nullptr : alerts.back();
}

QString DialerUser::waitWelcome() {
    return unless(waitFor(
                      [this] {
                          return qobject_cast<Login_Register_ViewController*>(frontScreen()) !=
                                 nullptr;
                      },
                      kStepMs),
                  "the welcome screen did not show");
}

QString DialerUser::openLogin() {
    if (!tapButtonTitled(QStringLiteral("登录")))
        return "no button \"登录\" on the welcome screen";
    // Shown means the shared login screen is in front and its phone field already exists, so
    // fillLogin can type into it.
    const bool shown = waitFor(
        [this] {
            LoginViewController* login = LoginViewController::share();
            return login && frontScreen() == login && login->phoneTextField();
        },
        kStepMs);
    // The animation time passes even after a failed wait, so the next step starts from a settled
    // screen.
    runEventsFor(kAnimationMs);
    return unless(shown, "the login screen did not show");
}

QString DialerUser::fillLogin(const QString& phone, const QString& password) {
    LoginViewController* login = LoginViewController::share();
    if (!login)
        return "no login screen";
    // As a person does: a click into each field, select what is there, type over it.
    for (const auto& [field, text] : {std::pair{login->phoneTextField(), phone},
                                      std::pair{login->passwordTextField(), password}}) {
        tap(field);
        // Control+A selects whatever the field already holds, so the typed text replaces it
        // instead of being appended.
        clickKey(Qt::Key_A, Qt::ControlModifier);
        typeKeys(text);
    }
    // Both fields must hold exactly the given text; leftover text or a lost keystroke shows up
    // here as a failure.
    return unless(login->phoneTextField()->text() == phone &&
                      login->passwordTextField()->text() == password,
                  "the typed phone number or password did not land in the fields");
}

QString DialerUser::submitLogin() {
    LoginViewController* login = LoginViewController::share();
    if (!login)
        return "no login screen";
    tap(login->loginButton());
    const bool home = waitFor([this] { return isHome(); }, kStepMs);
    runEventsFor(kAnimationMs);
    if (home)
        return {};
    // On a timeout, an alert in front (such as the server refusing the password) is reported with
    // its message instead of the bare timeout.
    if (ui::AlertView* alert = topAlert())
        return "an alert instead of the home screen: " + alert->message();
    return "the home screen did not show";
}

QString DialerUser::waitHome() {
    const bool home = waitFor([this] { return isHome(); }, kStepMs);
    runEventsFor(kAnimationMs);
    return unless(home, "the home screen did not show");
}

QString DialerUser::waitRegistered() {
    // Registration is read from the delegate's own flag, not from the server's records.
    return unless(waitFor([this] { return app_.isLoginOK(); }, kStepMs),
                  "the engine did not report its registration");
}

// The steps run in order and the first reason stops the chain: a missing welcome screen skips
// typing and submitting and is returned as it stands.
QString DialerUser::logIn(const QString& phone, const QString& password) {
    QString why = waitWelcome();
    if (why.isEmpty())
        why = openLogin();
    if (why.isEmpty())
        why = fillLogin(phone, password);
    if (why.isEmpty())
        why = submitLogin();
    return why.isEmpty() ? waitRegistered() : why;
}

QString DialerUser::showTab(Tab tab) {
    HomeTabbar* bar = app_.tabbar();
    if (!bar)
        return "no home tab bar";
    // Contacts and Recents are tested explicitly; any other tab falls through to the settings
    // button, and the same mapping gives indices 0, 1 and 2.
    ui::Button* button = tab == Tab::Contacts  ? bar->contactButton()
                         : tab == Tab::Recents ? bar->latestCallButton()
                                               : bar->settingButton();
    tap(button);
    const int index = tab == Tab::Contacts ? 0 : tab == Tab::Recents ? 1 : 2;
    const bool shown = waitFor(
        [bar, index] { return bar->tabbarController()->selectedIndex() == index; }, kStepMs);
    runEventsFor(kAnimationMs);
    return unless(shown, "the tab did not change");
}

QString DialerUser::goBack() {
    ui::ViewController* screen = frontScreen();
    ui::NavigationController* navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation)
        return "the screen in front is not in a navigation stack";
    // A custom left view of the screen's navigation item wins over the bar's own back button.
    QWidget* back = screen->navigationItem().leftView;
    if (!back)
        back = navigation->navigationBar()->backButton();
    auto* button = qobject_cast<ui::View*>(back);
    if (!button)
        return "the screen in front has no back button";
    tap(button);
    // The screen in front is captured before the tap; any other screen in front afterwards counts
    // as leaving.
    const bool left = waitFor([this, screen] { return frontScreen() != screen; }, kStepMs);
    runEventsFor(kAnimationMs);
    return unless(left, "the back button did not leave the screen in front");
}

QString DialerUser::tapRow(ui::TableView* table, const QString& title) {
    if (!table)
        return "no table";
    // Only visible rows are searched, so a row scrolled out of view gives "no visible row".
    for (const ui::IndexPath& ip : table->visibleIndexPaths()) {
        ui::TableViewCell* cell = table->cellForRow(ip);
        if (!cell || cell->textLabel()->text() != title)
            continue;
        // Captured before the tap so that any change of front screen counts as the row having
        // opened something.
        ui::ViewController* before = frontScreen();
        tap(cell);
        const bool opened = waitFor([this, before] { return frontScreen() != before; }, kStepMs);
        runEventsFor(kAnimationMs);
        return unless(opened, "the row " + title + " opened no screen");
    }
    return "no visible row " + title;
}

LatestCallViewController* DialerUser::recents() const {
    return qobject_cast<LatestCallViewController*>(frontScreen());
}

QString DialerUser::takeDailyGift() {
    LatestCallViewController* tab = recents();
    if (!tab)
        return "the recents tab is not in front";
    // The same predicate serves both waits: shown before the tap, its negation after it.
    const auto shown = [tab] { return tab->dayView() && tab->dayView()->isVisible(); };
    if (!waitFor(shown, kStepMs))
        return "no daily gift pop-up";
    tap(tab->dayView()->addButton());
    const bool gone = waitFor([&shown] { return !shown(); }, kStepMs);
    runEventsFor(kAnimationMs);
    return unless(gone, "the gift pop-up stayed");
}

QString DialerUser::openDialPad() {
    // The tab is switched only when recents is not already in front; an existing pad is then kept.
    if (!recents()) {
        const QString why = showTab(Tab::Recents);
        if (!why.isEmpty())
            return why;
    }
    LatestCallViewController* tab = recents();
    if (!tab)
        return "the recents tab is not in front";
    const auto padUp = [tab] {
        return tab->keyboard() && tab->keyboard()->isVisible() && tab->keyboard()->height() > 0;
    };
    // Right after a call the tab's own steps (the talk-time drop) may lower a pad raised too
    // early; as a user would, tap the dial button again when the pad does not stay up.
    for (int attempt = 0; attempt < kPadAttempts && !padUp(); ++attempt) {
        // The recents button of the tab bar, tapped again while its tab is in front, raises the
        // pad.
        tap(app_.tabbar()->latestCallButton());
        waitFor(padUp, kPadRiseMs);
        runEventsFor(kAnimationMs);
    }
    return unless(padUp(), "the dial pad did not rise");
}

QString DialerUser::typeOnDialPad(const QString& digits) {
    LatestCallViewController* tab = recents();
    if (!tab || !tab->keyboard())
        return "no dial pad";
    const QString before = tab->inputStr();
    for (const QChar digit : digits) {
        // A character without a key ends the step at once; keys tapped before it stay in the
        // input.
        ui::Button* key = tab->keyboard()->keyFor(QString(digit));
        if (!key)
            return QStringLiteral("no dial pad key ") + digit;
        tap(key);
    }
    runEventsFor(kAnimationMs); // the live search
    // The input must equal what it held before plus the digits: "139" before and "00" typed
    // expects "13900", so typing appends.
    return unless(tab->inputStr() == before + digits,
                  "the dial pad holds \"" + tab->inputStr() + "\"");
}

QString DialerUser::pasteOnDialPad(const QString& text) {
    LatestCallViewController* tab = recents();
    ui::NavigationController* navigation = tab ? tab->navigationController() : nullptr;
    if (!navigation)
        return "the recents tab is not in front";
    ui::Pasteboard::setText(text);
    ui::View* title = navigation->navigationBar();
    // The press lands at the middle of the bar's width, three quarters of its height down.
    const QPoint at(title->width() / 2, title->height() * 3 / 4);
    QTest::mousePress(title, Qt::LeftButton, {}, at);
    // The button stays pressed until the menu shows or two seconds pass, which makes this a long
    // press; the release follows either way.
    const bool menu = waitFor([] { return ui::EditMenu::visibleMenu() != nullptr; }, 2000);
    QTest::mouseRelease(title, Qt::LeftButton, {}, at);
    if (!menu)
        return "a long press on the title showed no menu";
    if (!ui::EditMenu::trigger(QStringLiteral("粘贴")))
        return "the menu has no \"粘贴\"";
    runEventsFor(kAnimationMs);
    // Success only means the paste item was triggered; the caller checks what the input became.
    return {};
}

QString DialerUser::pressDial() {
    LatestCallViewController* tab = recents();
    if (!tab || !tab->keyboardBar())
        return "no dial key";
    tap(tab->keyboardBar()->dialButton());
    const bool shown = waitFor([this] { return callScreen() != nullptr; }, kStepMs);
    runEventsFor(kAnimationMs);
    return unless(shown, "the call screen did not show");
}

QString DialerUser::dial(const QString& number) {
    QString why = openDialPad();
    if (why.isEmpty())
        why = typeOnDialPad(number);
    return why.isEmpty() ? pressDial() : why;
}

QString DialerUser::waitTalking() {
    const bool talking = waitFor(
        [this] {
            CallViewController* call = callScreen();
            // Talking means the duration left "00:00:00", so an answered call is seen only after
            // its first second.
            return call && call->callDuration() != QStringLiteral("00:00:00");
        },
        kStepMs);
    return unless(talking, "the call was not answered (no talk time)");
}

QString DialerUser::pressKeypadKey(const QString& key) {
    CallViewController* call = callScreen();
    if (!call)
        return "no call screen";
    // A keypad that takes no touches is opened first, by a button titled "键盘" or, if none is
    // found, by the call menu's button at position 2.
    if (!call->phonePadView()->isUserInteractionEnabled()) {
        if (!tapButtonTitled(QStringLiteral("键盘")))
            tap(call->callMenuView()->buttonAtPosition(2));
        runEventsFor(kAnimationMs);
    }
    ui::Button* button = call->phonePad()->keyNamed(key);
    if (!button)
        return "no keypad key " + key;
    tap(button);
    // The key counts as reached when the number shown on the call screen ends with it.
    return unless(call->infoView()->number().endsWith(key),
                  "the key did not reach the call screen");
}

QString DialerUser::hangUp() {
    CallViewController* call = callScreen();
    if (!call)
        return "no call screen";
    // Returns at once without waiting; waitCallScreenGone waits for the screen to close.
    tap(call->endButton());
    return {};
}

QString DialerUser::waitCallScreenGone(int timeoutMs) {
    const bool gone = waitFor([this] { return callScreen() == nullptr; }, timeoutMs);
    // The slide-down time passes even on a timeout, so the next step starts from a settled screen.
    runEventsFor(kAnimationMs); // its slide down
    return unless(gone, "the call screen did not close");
}

QString DialerUser::waitAlert(const QString& message, int timeoutMs) {
    const bool shown = waitFor(
        [message] {
            ui::AlertView* alert = topAlert();
            return alert && alert->message() == message;
        },
        timeoutMs);
    if (shown)
        return {};
    ui::AlertView* alert = topAlert();
    // On a miss, the message of whatever alert is in front is added, so a different alert is told
    // apart from none.
    return "no alert \"" + message + "\"" +
           (alert ? ", the alert in front says \"" + alert->message() + "\"" : QString());
}

QString DialerUser::tapAlertButton(const QString& title) {
    // The global function does the tapping; this member only turns its result into a reason.
    return unless(::tapAlertButton(title), "no alert button " + title);
}
