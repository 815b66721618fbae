// SPDX-License-Identifier: GPL-3.0-or-later
// A user at the in-process dialer: real taps and typing on the window's widgets, each step
// waiting (bounded, real clock) for the state it leads to. Steps return "" when they reached
// that state, otherwise why not. Main thread only.
#pragma once

#include <QString>

class AppDelegate;
class CallViewController;
class LatestCallViewController;
namespace ui {
class AlertView;
class TableView;
class ViewController;
} // namespace ui

class DialerUser {
public:
    enum class Tab { Contacts, Recents, Settings };
    static constexpr int kStepMs = 15000; // the longest wait of one step

    explicit DialerUser(AppDelegate& app) : app_(app) {}

    // The screen in front: the top of the presentations, tabs and navigation stacks.
    ui::ViewController* frontScreen() const;
    bool isHome() const;
    // The call screen while it is up; null otherwise.
    CallViewController* callScreen() const;
    // The alert in front, if any.
    static ui::AlertView* topAlert();

    QString waitWelcome();
    QString openLogin(); // "登录" on the welcome screen
    QString fillLogin(const QString& phone, const QString& password);
    QString submitLogin();    // until home shows
    QString waitHome();       // a stored account's start
    QString waitRegistered(); // the engine's registration reported (event 0)
    QString logIn(const QString& phone, const QString& password);
    QString showTab(Tab tab);
    // The back button of the pushed screen in front; waits for the screen beneath.
    QString goBack();
    // Taps the visible row whose title is `title` and waits for the screen it opens.
    QString tapRow(ui::TableView* table, const QString& title);

    // The recents tab while it is in front; null otherwise.
    LatestCallViewController* recents() const;
    // The day's gift pop-up over the recents tab (the first login of a day): waits for it and
    // takes the gift.
    QString takeDailyGift();
    // The recents tab with its dial pad up (a tap on the dial button of the tab bar).
    QString openDialPad();
    QString typeOnDialPad(const QString& digits);
    // A long press on the dial pad's title and "粘贴": the pasteboard's text becomes the input.
    QString pasteOnDialPad(const QString& text);
    // The dial key under the pad; waits for the call screen.
    QString pressDial();
    // Types `number` on the recents tab's dial pad and dials it.
    QString dial(const QString& number);
    QString waitTalking(); // answered: the talk time shows
    QString pressKeypadKey(const QString& key);
    QString hangUp(); // the red button
    QString waitCallScreenGone(int timeoutMs = kStepMs);
    QString waitAlert(const QString& message, int timeoutMs = kStepMs);
    QString tapAlertButton(const QString& title);

private:
    AppDelegate& app_;
};
