// SPDX-License-Identifier: GPL-3.0-or-later
// The alert of XAlert: one cancel and at most one further button at creation, a message
// alignment (centred from creation) and a taller-panel switch nothing turns on. Main thread.
#pragma once

#include "Platform/UI/AlertView.h"

class XAlertView : public ui::AlertView {
    Q_OBJECT
public:
    // Null texts leave their element out.
    XAlertView(const QString& title, const QString& message, ui::AlertViewDelegate* delegate,
               const QString& cancelButtonTitle, const QString& otherButtonTitle);
    // With any number of further buttons, in order.
    XAlertView(const QString& title, const QString& message, ui::AlertViewDelegate* delegate,
               const QString& cancelButtonTitle, const QStringList& otherButtonTitles);

    Qt::Alignment messageAlignment() const { return messageAlignment_; }
    void setMessageAlignment(Qt::Alignment alignment) { messageAlignment_ = alignment; }
    bool changeHeight() const { return changeHeight_; }
    void setChangeHeight(bool change) { changeHeight_ = change; }

private:
    Qt::Alignment messageAlignment_ = Qt::AlignHCenter;
    bool changeHeight_ = false;
};
