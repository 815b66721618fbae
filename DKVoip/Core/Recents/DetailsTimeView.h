// SPDX-License-Identifier: GPL-3.0-or-later
// The remaining-minutes pop-up dropped over the home screen: the minutes (or the used-up
// notice), the two ways minutes are given, and a button to the earn-minutes screen. Made once
// and reused. Main thread only.
#pragma once

#include "DKVoip/Core/Recents/DetailsTimeViewDelegate.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <QPointer>

class DetailsTimeView : public ui::View {
    Q_OBJECT
public:
    explicit DetailsTimeView(const QRectF& frame, QWidget* parent = nullptr);

    void setDelegate(DetailsTimeViewDelegate* delegate, QObject* lifetime = nullptr);
    double height4s() const { return height4s_; }
    ui::View* panel() const { return bgView_; }
    ui::Label* freeLabel() const { return freeLabel_; }
    ui::Button* gainButton() const { return gainButton_; }
    ui::Button* closeButton() const { return closeButton_; }

    // Shows the minutes text; the expiry text is kept by the caller and not shown.
    void freeTime(const QString& minutes, const QString& expiry);
    void gainTime();   // closes and asks for the earn-minutes screen
    void hildenView(); // slides up out of the screen in 0.3 s

signals:
    void closed(); // the close has begun (close button or earn-minutes button)

private:
    void kindsTime();

    ui::DelegatePointer<DetailsTimeViewDelegate> delegate_;
    double height4s_ = 0;
    ui::View* bgView_ = nullptr;
    QPointer<ui::Label> freeLabel_;
    ui::Button* gainButton_ = nullptr;
    ui::Button* closeButton_ = nullptr;
};
