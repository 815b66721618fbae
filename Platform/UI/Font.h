// SPDX-License-Identifier: GPL-3.0-or-later
// The system fonts: one sans family with CJK coverage, sized in points (= pixels). Main thread.
#pragma once

#include <QFont>

namespace ui {

QFont systemFont(double points);
QFont boldSystemFont(double points);
QString systemFontFamily();

} // namespace ui
