// SPDX-License-Identifier: GPL-3.0-or-later
// The fill animation of the minutes ring: ticks on the Scheduler add 0.02 to the header's
// progress until it reaches the share of an hour the minutes stand for (the ring is full at
// 60 minutes). One fill runs at a time. Main thread only.
#pragma once

#include "DKVoip/Core/Recents/DKHeadView.h"
#include "Platform/Foundation/Scheduler.h"

#include <QObject>
#include <QPointer>

class RingFill : public QObject {
    Q_OBJECT
public:
    ~RingFill() override;

    // Where the fill stops for `minutes`: minutes / 60 to two decimals, 0.98 at most, and
    // 0.96 for the texts that round to 0.98 or 0.99.
    static float target(const QString& minutes);
    // Stops any fill still running and starts one on `head`, ticking every `intervalMs`.
    void start(DKHeadView* head, const QString& minutes, int intervalMs);
    void stop();
    bool isRunning() const { return timer_ != 0; }
    void progressChange(); // one tick

private:
    QPointer<DKHeadView> head_;
    QString minutes_;
    platform::Scheduler::Handle timer_ = 0;
};
