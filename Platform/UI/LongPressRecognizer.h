// SPDX-License-Identifier: GPL-3.0-or-later
// A press held still on a view for a while (500 ms by default): Began, Changed while the finger
// moves, Ended on release. Timed on the Scheduler. Main thread only.
#pragma once

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/GestureRecognizer.h"

namespace ui {

class LongPressRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit LongPressRecognizer(View* view = nullptr, int minimumPressMs = 500,
                                 Action action = {});
    ~LongPressRecognizer() override;

protected:
    bool pressed(const QPointF& point) override;
    bool moved(const QPointF& point) override;
    bool released(const QPointF& point) override;
    void reset() override;

private:
    int minimumMs_;
    QPointF start_;
    platform::Scheduler::Handle timer_ = 0;
    bool began_ = false;
};

} // namespace ui
