// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/ResendCountdown.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"

ResendCountdown::ResendCountdown(ui::Button* button, QObject* parent)
    : QObject(parent), button_(button) {}

ResendCountdown::~ResendCountdown() {
    // Cancelling the tick here keeps the Scheduler from calling Countdown on a destroyed object.
    invalidate();
}

void ResendCountdown::showIdle(ui::Button* button) {
    if (!button)
        return;
    // The Disabled-state title is set too, so a button disabled elsewhere still reads as idle.
    button->setTitle(QStringLiteral("获取验证码"));
    button->setTitle(QStringLiteral("获取验证码"), ui::Button::Disabled);
    button->setTitleColor(Qt::white);
    button->setTitleFont(ui::systemFont(14));
    button->setEnabled(true);
    button->setCornerRadius(0);
    button->setBackgroundColor(Qt::transparent);
}

void ResendCountdown::startTimer() {
    invalidate(); // never two tickers
    timer_ = platform::Scheduler::shared().every(1000, this, [this] { Countdown(); });
    seconds_ = kSeconds;
}

void ResendCountdown::Countdown() {
    if (seconds_ > 0) {
        // button_ is a QPointer: if the button is destroyed, ticks keep counting without touching
        // it.
        if (button_) {
            button_->setEnabled(false);
            button_->setBackgroundImage(QPixmap(), ui::Button::Disabled);
            button_->setBackgroundColor(QColor(196, 196, 196));
            const QString title = QStringLiteral("重新获取(%1)").arg(seconds_);
            button_->setTitle(title);
            // The button is disabled during the countdown, so the Disabled-state title and colour
            // are the ones that show.
            button_->setTitle(title, ui::Button::Disabled);
            button_->setTitleFont(ui::systemFont(14));
            button_->setTitleColor(Qt::white);
            button_->setTitleColor(Qt::white, ui::Button::Disabled);
            button_->setCornerRadius(4);
        }
        --seconds_;
        return;
    }
    invalidate();
    seconds_ = kSeconds;
    showIdle(button_);
}

void ResendCountdown::stopTimer() {
    // The guard keeps a stray call from resetting the idle look when no countdown is running.
    if (!isValid())
        return;
    invalidate();
    seconds_ = kSeconds;
    showIdle(button_);
}

void ResendCountdown::invalidate() {
    if (timer_ != 0)
        platform::Scheduler::shared().cancel(timer_);
    // The handle is zeroed so isValid turns false and repeated calls, including the destructor's,
    // cancel nothing twice.
    timer_ = 0;
}
