// SPDX-License-Identifier: GPL-3.0-or-later
// A drag that starts at the left edge of a view (the swipe-back gesture): Began once it moves
// right, Changed, then Ended or Cancelled. Main thread only.
#pragma once

#include "Platform/UI/GestureRecognizer.h"

namespace ui {

class EdgePanRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit EdgePanRecognizer(View* view = nullptr, Action action = {});
    QPointF translation() const { return last_ - start_; }

protected:
    bool pressed(const QPointF& point) override;
    bool moved(const QPointF& point) override;
    bool released(const QPointF& point) override;
    void reset() override { active_ = began_ = false; }

private:
    QPointF start_, last_;
    bool active_ = false;
    bool began_ = false;
};

} // namespace ui
