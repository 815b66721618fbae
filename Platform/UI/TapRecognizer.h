// SPDX-License-Identifier: GPL-3.0-or-later
// A single tap on a view: press and release within a few points. A tap on a text field inside
// the view is the field's own (it starts editing there), so it is not one of the view's taps.
// Main thread only.
#pragma once

#include "Platform/UI/GestureRecognizer.h"

namespace ui {

class TapRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit TapRecognizer(View* view = nullptr, Action action = {});

protected:
    bool receivesPressOn(QWidget* target) const override;
    bool pressed(const QPointF& point) override;
    bool moved(const QPointF& point) override;
    bool released(const QPointF& point) override;

private:
    QPointF start_;
    bool possible_ = false;
};

} // namespace ui
