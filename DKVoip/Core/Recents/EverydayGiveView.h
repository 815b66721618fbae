// SPDX-License-Identifier: GPL-3.0-or-later
// The daily-gift pop-up over the whole home screen: a dimmed cover and a panel announcing the
// minutes given for the day's first login, closed by its button. Main thread only.
#pragma once

#include "DKVoip/Core/Recents/EverydayGiveViewDelegate.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/View.h"

class EverydayGiveView : public ui::View {
    Q_OBJECT
public:
    explicit EverydayGiveView(const QRectF& frame, QWidget* parent = nullptr);

    void setDelegate(EverydayGiveViewDelegate* delegate, QObject* lifetime = nullptr);
    ui::View* panel() const { return panel_; }
    ui::Button* addButton() const { return addButton_; }

    void addTime(); // hides the pop-up and tells the delegate

private:
    ui::DelegatePointer<EverydayGiveViewDelegate> delegate_;
    ui::View* panel_ = nullptr;
    ui::Button* addButton_ = nullptr;
};
