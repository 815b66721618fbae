// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/XAlertDelegate.h"

#include "DKVoip/Core/Common/CallScreen/XAlertView.h"

XAlertDelegate::XAlertDelegate(QEventLoop* loop) : loop_(loop) {}

// The index is stored before the loop quits, so the waiter reads it once the loop returns. With no
// loop, only the index changes.
void XAlertDelegate::clickedButtonAtIndex(ui::AlertView*, int index) {
    index_ = quint32(index);
    if (loop_)
        loop_->quit();
}

// Only an XAlertView passes on its own alignment; other kinds of alert keep theirs.
void XAlertDelegate::willPresentAlertView(ui::AlertView* alert) {
    if (auto* x = qobject_cast<XAlertView*>(alert))
        alert->setMessageAlignment(x->messageAlignment());
}
