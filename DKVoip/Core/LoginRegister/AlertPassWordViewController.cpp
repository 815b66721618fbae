// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/AlertPassWordViewController.h"

#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/LoginRegister/DKTextField.h"
#include "DKVoip/Core/LoginRegister/NavigationTitle.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/FormKeys.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/TapRecognizer.h"

AlertPassWordViewController::AlertPassWordViewController(QObject* parent)
    : BaseViewController(parent) {}

void AlertPassWordViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    navigationItem().titleView =
        NavigationTitle::make(QStringLiteral("修改密码"), ui::boldSystemFont(18));
    // Fields sit at y 90 and 160 with tags 101 and 102. touchesBegan finds them again by these
    // tags, so the tags here and there must stay the same.
    oldPWTextField_ = makeField(90, 101, QStringLiteral("旧密码"));
    newPWTextField_ = makeField(160, 102, QStringLiteral("新密码"));
    auto* confirm = new ui::Button(QRectF(15, 260, 290, 46), view());
    confirm->setTitle(QStringLiteral("确定"));
    ActivityButton::applyBlueLook(confirm);
    connect(confirm, &ui::Button::touchUpInside, this, &AlertPassWordViewController::comfirmTo);
    // The two fields and the confirm button are handed to ui::FormKeys in that order, under the
    // view.
    new ui::FormKeys(view(), {oldPWTextField_, newPWTextField_}, confirm);
    // A tap anywhere on the view drops the keyboard. Reparenting the recognizer to this controller
    // ties its lifetime to the controller.
    auto* tap = new ui::TapRecognizer(view(), [this](ui::GestureRecognizer&) { touchesBegan(); });
    tap->setParent(this);
}

DKTextField* AlertPassWordViewController::makeField(double y, int tag, const QString& placeholder) {
    // Each field is 260 wide at x 30, which leaves 30 points on either side of the 320-point
    // width.
    auto* field = new DKTextField(QRectF(30, y, 260, 40), view());
    field->setTag(tag);
    field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(true);
    // A 30 x 30 key picture; DKTextField places it 10 points from the field's right edge.
    auto* key = new ui::ImageView(QRectF(0, 0, 30, 30));
    key->setImage(ui::Images::named(QStringLiteral("password.png")));
    field->setRightView(key);
    return field;
}

void AlertPassWordViewController::backToSet() {
    // A page reached any other way than by presenting stays where it is.
    if (presentingViewController())
        dismiss(true);
}

void AlertPassWordViewController::touchesBegan() {
    // Searches the view by tag. qobject_cast yields null for a view with that tag that is not a
    // text field, and such a view is skipped.
    for (int tag : {101, 102}) {
        if (auto* field = qobject_cast<ui::TextField*>(view()->viewWithTag(tag)))
            field->resignFirstResponder();
    }
}
