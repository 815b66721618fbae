// SPDX-License-Identifier: GPL-3.0-or-later
// The 44-point bar below the status strip: title or title view, left and right views, and a
// background picture drawn from the top of the screen (64 points). Subviews added to it are
// placed in bar coordinates. Main thread only.
#pragma once

#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/View.h"

namespace ui {

class Label;

class NavigationBar : public View {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent);

    void setBackgroundImage(const QPixmap& image);
    QPixmap backgroundImage() const { return backgroundImage_; }
    void setShadowImage(const QPixmap& image);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    void setTitleColor(const QColor& color);
    void setTitleFont(const QFont& font);

    // Shows `item`; `backAction`, when set, makes a back button where the item has no left view.
    void showItem(const NavigationItem& item, std::function<void()> backAction);
    QString shownTitle() const;
    QWidget* backButton() const { return back_; }
    // Puts the bar and the picture beneath it above the screens of its container.
    void bringToFront();

    void setFrame(const QRectF& frame) override;
    void layoutSubviews() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Backdrop;
    Backdrop* backdrop_ = nullptr;
    QPixmap backgroundImage_;
    QPixmap shadowImage_;
    bool translucent_ = true;
    Label* title_ = nullptr;
    QPointer<QWidget> titleView_, left_, right_, back_;
};

} // namespace ui
