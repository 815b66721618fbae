// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Popups/AlertViewBlock.h"

namespace {

// The block's holder: a child of the alert, so it lives exactly as long as the alert.
class BlockHolder : public QObject, public ui::AlertViewDelegate {
public:
    // Because the alert is its parent, Qt deletes the holder, and its block with it, when the
    // alert goes.
    BlockHolder(ui::AlertView* alert, AlertCompleteBlock block)
        : QObject(alert), block_(std::move(block)) {}
    void clickedButtonAtIndex(ui::AlertView*, int index) override {
        if (block_)
            block_(index);
    }

private:
    AlertCompleteBlock block_;
};

// Returns the first BlockHolder child. Each attach deletes the old holder before adding a new one,
// so an alert has at most one.
BlockHolder* holderOf(ui::AlertView* alert) {
    for (QObject* child : alert->children()) {
        if (auto* holder = dynamic_cast<BlockHolder*>(child))
            return holder;
    }
    return nullptr;
}

} // namespace

void showAlertViewWithCompleteBlock(ui::AlertView* alert, AlertCompleteBlock block) {
    if (!alert)
        return;
    if (block) {
        // Deleting null does nothing, so the first attach needs no check.
        delete holderOf(alert);
        auto* holder = new BlockHolder(alert, std::move(block));
        alert->setDelegate(holder, alert);
    }
    alert->show();
}

void alertViewClickedButtonAtIndex(ui::AlertView* alert, int buttonIndex) {
    // Does nothing for a null alert or for one shown without a block.
    if (BlockHolder* holder = alert ? holderOf(alert) : nullptr)
        holder->clickedButtonAtIndex(alert, buttonIndex);
}
