// SPDX-License-Identifier: GPL-3.0-or-later
// What every account page draws the same way: the full-screen background picture, the back
// button, the white title, the logo, the white rounded box behind the fields; and emptying a
// page. Views go into `parent`, which owns them. Main thread only.
#pragma once

#include <QRectF>
#include <QString>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui

class AccountPageChrome {
public:
    static ui::ImageView* background(ui::View* parent);             // (0, 0, screen size)
    static ui::Button* backButton(ui::View* parent);                // (10, 25, 33, 33)
    static ui::Label* title(ui::View* parent, const QString& text); // (60, 25, 200, 33)
    static ui::ImageView* logo(ui::View* parent, const QRectF& frame);
    static ui::View* fieldBox(ui::View* parent, const QRectF& frame); // white, radius 5
    static void clearSubviews(ui::View* view);                        // every direct subview goes
};
