// SPDX-License-Identifier: GPL-3.0-or-later
// The SMS-code button's resend countdown: a repeating 1.0 s tick on the Scheduler shows
// "重新获取(n)" from 60 down to 1 on a grey, disabled button, and the 61st tick (or stopTimer)
// gives the button back as "获取验证码". Ticks stop with the owner. Main thread only.
#pragma once

#include "Platform/Foundation/Scheduler.h"

#include <QObject>
#include <QPointer>

namespace ui {
class Button;
}

class ResendCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeconds = 60;

    ResendCountdown(ui::Button* button, QObject* parent);
    ~ResendCountdown() override;

    void startTimer();
    void Countdown(); // one tick
    void stopTimer(); // only while the timer runs
    bool isValid() const { return timer_ != 0; }
    int seconds() const { return seconds_; }

    // The idle look: "获取验证码" in white, enabled, square, clear background.
    static void showIdle(ui::Button* button);

private:
    void invalidate();

    QPointer<ui::Button> button_;
    platform::Scheduler::Handle timer_ = 0;
    int seconds_ = kSeconds;
};
