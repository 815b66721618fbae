// SPDX-License-Identifier: GPL-3.0-or-later
// The bundle's text for `key`, or the key itself when there is none. Any thread.
#pragma once

#include <QString>

namespace ui {

QString localized(const QString& key);

} // namespace ui
