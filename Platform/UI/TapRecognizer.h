// SPDX-License-Identifier: GPL-3.0-or-later
// A single tap on a view: press and release within a few points. Main thread only.
#pragma once

#include "Platform/UI/GestureRecognizer.h"

namespace ui {

class TapRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit TapRecognizer(View* view = nullptr, Action action = {});

protected:
    bool pressed(const QPointF& point) override;
    bool moved(const QPointF& point) override;
    bool released(const QPointF& point) override;

private:
    QPointF start_;
    bool possible_ = false;
};

} // namespace ui
