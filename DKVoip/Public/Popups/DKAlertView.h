// SPDX-License-Identifier: GPL-3.0-or-later
// An alert that keeps its own click block and is its own delegate. Nothing in the product
// shows one. Main thread only.
#pragma once

#include "Platform/UI/AlertView.h"

#include <functional>

class DKAlertView : public ui::AlertView, public ui::AlertViewDelegate {
    Q_OBJECT
public:
    using Block = std::function<void(int buttonIndex)>;

    // Makes, shows and returns the alert (owned by the window); a tap calls `block`.
    // A null cancel or other title leaves that button out.
    static DKAlertView* showWithTitle(const QString& title, const QString& message,
                                      const QString& cancel, const QString& other, Block block);
    // Shows nothing and returns null.
    static DKAlertView* ashowWithTitle(const QString& title, const QString& message,
                                       const QString& cancel, const QString& other, Block block);

    // Closes the alert with index 0, without animation; the block is not called.
    void dismiss();

    Block ClickButtonAtIndex;

    void clickedButtonAtIndex(ui::AlertView*, int index) override;

private:
    DKAlertView(const QString& title, const QString& message, const QString& cancel,
                const QString& other);
};
