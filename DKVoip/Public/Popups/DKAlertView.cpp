// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Popups/DKAlertView.h"

DKAlertView::DKAlertView(const QString& title, const QString& message, const QString& cancel,
                         const QString& other)
    : ui::AlertView(title, message, cancel.isNull() ? std::nullopt : std::optional(cancel),
                    other.isNull() ? QStringList() : QStringList{other}) {
    // As its own delegate, the alert sends each tap to clickedButtonAtIndex, which calls the
    // stored block.
    setDelegate(this);
}

DKAlertView* DKAlertView::showWithTitle(const QString& title, const QString& message,
                                        const QString& cancel, const QString& other, Block block) {
    auto* alert = new DKAlertView(title, message, cancel, other);
    alert->ClickButtonAtIndex = std::move(block);
    alert->show();
    return alert;
}

DKAlertView* DKAlertView::ashowWithTitle(const QString&, const QString&, const QString&,
                                         const QString&, Block) {
    return nullptr;
}

void DKAlertView::dismiss() {
    dismissWithClickedButtonIndex(0, false);
}

void DKAlertView::clickedButtonAtIndex(ui::AlertView*, int index) {
    // An empty block, as when showWithTitle got none, means a tap calls nothing here.
    if (ClickButtonAtIndex)
        ClickButtonAtIndex(index);
}
