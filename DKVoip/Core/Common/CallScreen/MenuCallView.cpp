// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/MenuCallView.h"

#include "Platform/UI/Font.h"

namespace {
constexpr double kStandardButtonFontSize = 18; // the platform's standard button text size
}

MenuCallView::MenuCallView(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    // The 76-point buttons hang below the view's frame; their titles must still show.
    setPaintOutset(QMarginsF(0, 0, 0, kButtonSize));
    preloadButtons();
}

void MenuCallView::preloadButtons() {
    for (int position = 0; position < kButtonCount; ++position) {
        // Buttons step 78 apart, which leaves a 2-point gap after each 76-point button; position 2
        // starts at x = 156. The tag is the position, and that tag is what the delegate later
        // receives.
        auto* button = new PushButton(QRectF(position * 78, 0, kButtonSize, kButtonSize), this);
        button->setTag(position);
        button->setContentRect(QRectF(position == 0 ? 23 : 18, 15, 40, 40));
        connect(button, &ui::Button::touchUpInside, this, [this, button] { clicked(button); });
        buttons_[position] = button;
    }
}

void MenuCallView::setTitle(const QString& title, const QPixmap& image, const QPixmap& selImage,
                            int position) {
    PushButton* button = buttonAtPosition(position);
    if (!button)
        return;
    // A null image leaves the button's earlier images and content rect alone. A 40 × 40 image is
    // centred at (18, 18) in the 76-point button.
    if (!image.isNull()) {
        const QSizeF size = image.deviceIndependentSize();
        button->setContentRect(QRectF((kButtonSize - size.width()) / 2,
                                      (kButtonSize - size.height()) / 2, size.width(),
                                      size.height()));
        // The image is set for all three states first; selImage then overrides Selected and
        // Highlighted, so these two steps must stay in this order.
        for (const auto state : {ui::Button::Normal, ui::Button::Highlighted, ui::Button::Selected})
            button->setImage(image, state);
    }
    if (!selImage.isNull()) {
        button->setImage(selImage, ui::Button::Selected);
        button->setImage(selImage, ui::Button::Highlighted);
    }
    // The test is for a null title, not an empty one: an empty string still sets the font and
    // clears the title. The font is 18 − 7 = 11 points.
    if (!title.isNull()) {
        button->setTitleFont(ui::systemFont(kStandardButtonFontSize - 7));
        button->setTitle(title);
    }
}

PushButton* MenuCallView::buttonAtPosition(int position) const {
    // An out-of-range position gives null, so setTitle ignores it.
    return position >= 0 && position < kButtonCount ? buttons_[position] : nullptr;
}

void MenuCallView::setDelegate(MenuCallViewDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

void MenuCallView::clicked(const PushButton* sender) {
    // The delegate gets the button's tag, which is its position from preloadButtons.
    if (MenuCallViewDelegate* delegate = delegate_.get())
        delegate->menuButtonClicked(sender->tag());
}
