// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/RingFill.h"

RingFill::~RingFill() {
    stop();
}

// For example, "45" gives 0.75, "59" gives 0.983, which is written as "0.98" and so returns 0.96,
// and "60" gives 1.00, which returns 0.98. Text that does not parse as a number counts as 0, so
// the first tick stops the fill.
float RingFill::target(const QString& minutes) {
    const float share = minutes.toFloat() / 60.0f;
    const float rounded = QString::asprintf("%.2f", double(share)).toFloat();
    if (rounded >= 1.0f)
        return 0.98f;
    if (rounded >= 0.98f)
        return 0.96f;
    return rounded;
}

void RingFill::start(DKHeadView* head, const QString& minutes, int intervalMs) {
    // Cancelling first keeps a single timer, so a restart never leaves an earlier fill ticking on
    // another header.
    stop();
    head_ = head;
    minutes_ = minutes;
    timer_ = platform::Scheduler::shared().every(intervalMs, this, [this] { progressChange(); });
}

void RingFill::stop() {
    if (timer_)
        platform::Scheduler::shared().cancel(timer_);
    timer_ = 0;
}

void RingFill::progressChange() {
    // head_ becomes null once the header is destroyed, and the timer then cancels itself instead
    // of ticking forever.
    if (!head_) {
        stop();
        return;
    }
    // The sum in double precision, kept as a 32-bit float, as the header stores it.
    head_->setProgress(float(double(head_->progress()) + 0.02));
    if (head_->progress() >= target(minutes_))
        stop();
}
