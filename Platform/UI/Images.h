// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of the program's own drawings: SVG files under ":/bundle/Images/", each listed
// with its size in points in ":/bundle/Images/manifest.txt" ("name width height" per line),
// drawn at the screen's pixel ratio. Main thread only.
#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QStringList>

namespace ui {

class Images {
public:
    // The drawing called `name` (a trailing ".png" is ignored); null (one log line per name)
    // when the manifest does not list it.
    static QPixmap named(const QString& name);
    static QSizeF sizeOf(const QString& name); // in points; empty when unknown
    static bool exists(const QString& name);
    // Names asked for and not found since the last call, in order (the screenshot runner
    // refuses a scene that used one).
    static QStringList takeMissingNames();
};

} // namespace ui
