// SPDX-License-Identifier: GPL-3.0-or-later
// Small value types of the layer: edge insets and the points-to-pixels rounding. Any thread.
#pragma once

#include <QMarginsF>
#include <QRect>
#include <QRectF>
#include <cmath>

namespace ui {

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
    QRectF inset(const QRectF& r) const { return r.adjusted(left, top, -right, -bottom); }
};

// The widget rectangle for a point rectangle: edges rounded, so neighbours stay adjacent.
inline QRect roundedRect(const QRectF& r) {
    const int x1 = static_cast<int>(std::lround(r.left()));
    const int y1 = static_cast<int>(std::lround(r.top()));
    const int x2 = static_cast<int>(std::lround(r.right()));
    const int y2 = static_cast<int>(std::lround(r.bottom()));
    return QRect(x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1));
}

} // namespace ui
