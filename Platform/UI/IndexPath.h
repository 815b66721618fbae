// SPDX-License-Identifier: GPL-3.0-or-later
// A row's place in a table: section and row. Any thread.
#pragma once

#include <QDebug>
#include <compare>

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

inline QDebug operator<<(QDebug debug, const IndexPath& ip) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "[" << ip.section << "," << ip.row << "]";
    return debug;
}

} // namespace ui
