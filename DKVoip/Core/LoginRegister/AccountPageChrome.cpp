// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/AccountPageChrome.h"

#include "DKVoip/Core/LoginRegister/LoginRegisterImages.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"

ui::ImageView* AccountPageChrome::background(ui::View* parent) {
    // Spans the whole screen from the origin, whatever its size.
    auto* view = new ui::ImageView(QRectF(QPointF(0, 0), ui::screenSize()), parent);
    view->setImage(LoginRegisterImages::background());
    return view;
}

// Uses one image for the normal state and another while pressed. No action is connected here, so
// each caller connects touchUpInside itself.
ui::Button* AccountPageChrome::backButton(ui::View* parent) {
    auto* button = new ui::Button(QRectF(10, 25, 33, 33), parent);
    button->setImage(ui::Images::named(QStringLiteral("back_up")));
    button->setImage(ui::Images::named(QStringLiteral("back_press.png")), ui::Button::Highlighted);
    return button;
}

ui::Label* AccountPageChrome::title(ui::View* parent, const QString& text) {
    // Starts at x 60, clear of the back button, which ends at x 43 (10 + 33). The title is centred
    // in the 200 points from x 60 to 260.
    auto* label = new ui::Label(QRectF(60, 25, 200, 33), parent);
    label->setText(text);
    label->setTextColor(Qt::white);
    label->setFont(ui::boldSystemFont(18));
    label->setTextAlignment(Qt::AlignHCenter);
    return label;
}

ui::ImageView* AccountPageChrome::logo(ui::View* parent, const QRectF& frame) {
    auto* view = new ui::ImageView(frame, parent);
    view->setImage(LoginRegisterImages::logo());
    return view;
}

ui::View* AccountPageChrome::fieldBox(ui::View* parent, const QRectF& frame) {
    auto* box = new ui::View(frame, parent);
    box->setBackgroundColor(Qt::white);
    box->setCornerRadius(5);
    return box;
}

// A null view is ignored. The direct children are gathered into a list before any is removed, so
// removing them does not disturb the walk. Views deeper down are not visited.
void AccountPageChrome::clearSubviews(ui::View* view) {
    if (!view)
        return;
    const auto children = view->findChildren<ui::View*>(QString(), Qt::FindDirectChildrenOnly);
    for (ui::View* child : children)
        child->removeFromSuperview();
}
