// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Font.h"

#include <cmath>

namespace ui {

QString systemFontFamily() {
    return QStringLiteral("WenQuanYi Micro Hei");
}

QFont systemFont(double points) {
    QFont font(systemFontFamily());
    // The sans-serif hint lets Qt substitute a similar font where this family is missing.
    font.setStyleHint(QFont::SansSerif);
    // Points map one-to-one to pixels, rounded, and at least 1: 0.4 gives 1 and 14.6 gives 15.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    return font;
}

QFont boldSystemFont(double points) {
    QFont font = systemFont(points);
    font.setBold(true);
    return font;
}

} // namespace ui
