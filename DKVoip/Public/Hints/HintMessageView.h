// SPDX-License-Identifier: GPL-3.0-or-later
// The one red hint label the account screens place under their input fields. It is made on
// first use and moved into whichever view shows the latest hint; it is never taken away, and
// it is made anew when the view holding it has been destroyed. Main thread only.
#pragma once

#include "Platform/UI/Label.h"

class HintMessageView : public ui::Label {
    Q_OBJECT
public:
    explicit HintMessageView(const QRectF& frame = {}); // the label only, placed nowhere

    // Sets the shared hint's text and frame and moves it into `view`.
    static void showMessage(const QString& text, ui::View* view, const QRectF& frame);
    static HintMessageView* shared(); // null until the first hint
};
