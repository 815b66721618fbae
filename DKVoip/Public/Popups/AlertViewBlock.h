// SPDX-License-Identifier: GPL-3.0-or-later
// The completion-block form of an alert: the block, attached to the alert and living as long as
// it, gets the index of the button tapped. Main thread only.
#pragma once

#include "Platform/UI/AlertView.h"

#include <functional>

using AlertCompleteBlock = std::function<void(int buttonIndex)>;

// With a block: drops any block attached before, attaches this one and makes the alert its own
// delegate. In every case shows the alert (without a block its buttons only close it).
void showAlertViewWithCompleteBlock(ui::AlertView* alert, AlertCompleteBlock block);
// Calls the block attached to `alert`, if any, with `buttonIndex`.
void alertViewClickedButtonAtIndex(ui::AlertView* alert, int buttonIndex);
