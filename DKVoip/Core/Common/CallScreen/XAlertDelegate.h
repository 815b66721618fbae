// SPDX-License-Identifier: GPL-3.0-or-later
// The delegate of a waiting alert: keeps the tapped index, ends the wait and gives the message
// its alignment before the alert shows. Main thread only.
#pragma once

#include "Platform/UI/AlertView.h"

#include <QEventLoop>
#include <QPointer>

class XAlertDelegate : public QObject, public ui::AlertViewDelegate {
    Q_OBJECT
public:
    // `loop`, when given, is quit by the tap (the waiting operations use the alert's own loop).
    explicit XAlertDelegate(QEventLoop* loop = nullptr);

    void clickedButtonAtIndex(ui::AlertView* alert, int index) override;
    void willPresentAlertView(ui::AlertView* alert) override;

    quint32 index() const { return index_; }
    bool isError() const { return isError_; }
    void setIsError(bool isError) { isError_ = isError; }

private:
    QPointer<QEventLoop> loop_;
    quint32 index_ = 0;
    bool isError_ = false;
};
