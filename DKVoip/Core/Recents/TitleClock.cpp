// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/TitleClock.h"

#include "DKVoip/Core/Recents/BeijingClock.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Font.h"

#include <QDateTime>

namespace {

constexpr qint64 kTickMs = 1000;

// A missing application object also counts as the fixed title, so the clock never starts without
// one.
bool fixedTitle() {
    const AppServices* app = uApp();
    return !app || app->checkChinaMobile();
}

} // namespace

TitleClock::TitleClock(QWidget* owner) : QObject(owner) {
    // The label is made under `owner`, and the clock object itself is also a child of `owner`.
    label_ = new ui::Label(QRectF(25, 0, 270, 44), owner);
    label_->setTextAlignment(Qt::AlignHCenter);
    label_->setFont(ui::boldSystemFont(19));
    label_->setTextColor(Qt::white);
    label_->setAdjustsFontSizeToFitWidth(true);
}

TitleClock::~TitleClock() {
    stopClock();
    // The label may sit in the navigation bar, which outlives the screen.
    delete label_.data();
}

void TitleClock::start() {
    if (fixedTitle()) {
        label_->setText(QStringLiteral("最近通话"));
        return;
    }
    // The text is set at once so the title does not stay blank for the first second. stopClock
    // runs before the new timer so repeated start calls never stack timers.
    refreshshowTime();
    stopClock();
    timer_ = platform::Scheduler::shared().every(kTickMs, this, [this] { refreshshowTime(); });
}

void TitleClock::refreshshowTime() {
    // The current time comes from the platform clock as UTC, and BeijingClock turns it into the
    // title text.
    if (label_)
        label_->setText(BeijingClock::title(
            QDateTime::fromMSecsSinceEpoch(platform::Clock::shared().nowMs(), Qt::UTC)));
}

void TitleClock::stopClock() {
    if (timer_)
        platform::Scheduler::shared().cancel(timer_);
    timer_ = 0;
}

void TitleClock::showNumber(const QString& number) {
    stopClock();
    // The number uses the larger system 29 font. restore puts system 19 back after start, which is
    // why the bold 19 from the constructor is not restored.
    label_->setFont(ui::systemFont(29));
    label_->setText(number);
}

void TitleClock::restore() {
    start();
    label_->setFont(ui::systemFont(19));
}
