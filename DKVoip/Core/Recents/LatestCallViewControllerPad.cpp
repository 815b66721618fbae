// SPDX-License-Identifier: GPL-3.0-or-later
// The dial pad of the recents tab: showing and hiding it with its bar, the keys (on the screen
// and on a hardware keyboard), the held "*" and "0", the delete key, the dial key and the live
// T9 search.
#include "DKVoip/Core/Recents/LatestCallViewController.h"

#include "DKVoip/Core/Recents/DialPadTone.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/KeyCommands.h"
#include "Platform/UI/Screen.h"

namespace {

constexpr int kBarSlideMs = 100;
constexpr int kPadRiseDelayMs = 200;
constexpr int kPadSlideMs = 200;
constexpr int kBarLeaveDelayMs = 300;
constexpr int kBarLeaveMs = 200;

double screenHeight() {
    return ui::screenSize().height();
}

QRectF padDown() {
    return QRectF(0, screenHeight() - 266 - 49 + 400, 320, 0);
}

QRectF padUp() {
    return QRectF(0, screenHeight() - 266 - 49, 320, 266);
}

QRectF barAt(double x) {
    return QRectF(x, screenHeight() - 49, 320, 64);
}

} // namespace

void LatestCallViewController::cancelPadSteps() {
    platform::Scheduler& scheduler = platform::Scheduler::shared();
    for (platform::Scheduler::Handle* step : {&padRise_, &barLeave_}) {
        if (*step)
            scheduler.cancel(*step);
        *step = 0;
    }
}

void LatestCallViewController::handleKeyboardShow() {
    lockTabBar(true);
    addLongTap();
    // A show within the hide's delay keeps the bar: the late step would take it away again.
    cancelPadSteps();
    ui::View* host = overlayHost();
    if (keyboardBar_) {
        keyboardBar_->raise();
        if (keyboard_)
            keyboard_->raise();
        ui::animate(kBarSlideMs, [this] { keyboardBar_->setFrame(barAt(0)); });
    } else {
        keyboard_ = new KeyboardView(padDown(), host);
        keyboardBar_ = new KeyboardBar(barAt(320), host);
        keyboard_->setDelegate(this, this);
        keyboardBar_->setDelegate(this, this);
        keyboard_->show();
        keyboardBar_->show();
        bindPadKeys();
        ui::animate(kBarSlideMs, [this] { keyboardBar_->setFrame(barAt(0)); });
        inputStr_ = QStringLiteral("");
    }
    padRise_ = platform::Scheduler::shared().after(kPadRiseDelayMs, this, [this] {
        padRise_ = 0;
        keyboardShow();
    });
}

// A keyboard's keys act as the pad's own keys while the pad is up: the digits, "*" and "#",
// Backspace as the delete key (held, it repeats as the key does), Enter as the dial key and
// Ctrl+V as the title's paste.
void LatestCallViewController::bindPadKeys() {
    auto* keys = new ui::KeyCommands(keyboard_);
    for (const QChar character : QStringLiteral("0123456789*#"))
        keys->bind(Qt::Key(character.unicode()), keyboard_->keyFor(character));
    keys->bind(Qt::Key_Backspace, keyboardBar_->deleteButton());
    keys->bind(Qt::Key_Return, keyboardBar_->dialButton());
    keys->bind(Qt::Key_Enter, keyboardBar_->dialButton());
    keys->bind(Qt::CTRL | Qt::Key_V, keyboard_, [this] { paste(); });
}

void LatestCallViewController::keyboardShow() {
    if (keyboard_)
        ui::animate(kPadSlideMs, [this] { keyboard_->setFrame(padUp()); });
}

void LatestCallViewController::handleKeyboardHide() {
    keyboardHideAndKeyboardBarHide();
    if (inputStr_.isEmpty() && title_)
        title_->restore();
}

// Also without a pad the bar step runs: it is what unlocks the tab bar after a drag (not
// while the minutes pop-up is open).
void LatestCallViewController::keyboardHideAndKeyboardBarHide() {
    cancelPadSteps();
    if (keyboard_)
        ui::animate(kPadSlideMs, [this] { keyboard_->setFrame(padDown()); });
    barLeave_ = platform::Scheduler::shared().after(kBarLeaveDelayMs, this, [this] {
        barLeave_ = 0;
        keyboardBarHide();
    });
}

void LatestCallViewController::keyboardBarHide() {
    if (keyboardBar_)
        ui::animate(kBarLeaveMs, [this] { keyboardBar_->setFrame(barAt(320)); });
    if (!minutesShown_)
        lockTabBar(false);
    removeLongTap();
}

void LatestCallViewController::searchContacts() {
    SearchCoreManager::share().SearchWithFunc(SearchCoreManager::kT9Function, inputStr_, nullptr,
                                              searchByName_, &searchByPhone_);
}

void LatestCallViewController::showSearchModeChrome() {
    if (clearBtn_ && clearBtn_->isHidden()) {
        clearBtn_->show();
        setSubNavigationBarBackground();
    }
    if (noCallsView_)
        noCallsView_->hide();
}

void LatestCallViewController::didNumericKeyPressed(ui::Button* key) {
    if (!key)
        return;
    if (title_)
        title_->stopClock();
    const QString character = key->title();
    DialPadTone::playSound(character);
    inputStr_ += character;
    if (inputStr_ == QLatin1String("+86"))
        inputStr_ += QLatin1Char(' ');
    upInsederKeyboard();
}

void LatestCallViewController::upInsederKeyboard() {
    if (title_)
        title_->showNumber(inputStr_);
    searchContacts();
    showSearchModeChrome();
    removeTableHeader();
    if (tableview_)
        tableview_->reloadData();
}

void LatestCallViewController::keyboardView(KeyboardView*, const QString& replacement) {
    QString number = inputStr_;
    if (!number.isEmpty())
        number.chop(1);
    resetNumberLabel(number + replacement);
    searchContacts();
    showSearchModeChrome();
    removeTableHeader();
    if (tableview_)
        tableview_->reloadData();
}

void LatestCallViewController::resetNumberLabel(const QString& number) {
    inputStr_ = number.isNull() ? QStringLiteral("") : number;
    if (title_)
        title_->showNumber(inputStr_);
}

void LatestCallViewController::didBackspaceKeyPressed() {
    if (inputStr_.isEmpty()) {
        inputStr_ = QStringLiteral("");
        showListChrome(true);
        return;
    }
    deleteRepeat_.start();
    afterDeleteStep(true);
}

void LatestCallViewController::didBackspaceKeyReleased() {
    deleteRepeat_.stopTimer();
    afterDeleteStep(false);
}

// What is left is searched; once it is empty the list comes back.
void LatestCallViewController::afterDeleteStep(bool hideNoResult) {
    searchContacts();
    removeTableHeader();
    if (inputStr_.isEmpty())
        showListChrome(hideNoResult);
    if (tableview_)
        tableview_->reloadData();
}

void LatestCallViewController::didDialKeyPressed() {
    const QString shown = titleLabel() ? titleLabel()->text() : QString();
    if (inputStr_.isEmpty() || shown.isEmpty())
        return;
    const auto& owners = ContactManager::sharedContactManager().contactPhoneDic();
    const auto owner = owners.constFind(inputStr_);
    const QString name = owner != owners.cend() ? owner->nameOr(shown) : shown;
    ZLCall record;
    record.address = shown;
    record.date = quint64(platform::Clock::shared().nowMs());
    platform::Analytics::shared().event(QStringLiteral("Dial"), QStringLiteral("dial"));
    showDialViewWith(name, shown, record);
}
