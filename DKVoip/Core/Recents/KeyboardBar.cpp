// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/KeyboardBar.h"

#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Images.h"

KeyboardBar::KeyboardBar(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    setBackgroundColor(Qt::white);
    setBackgroundPattern(ui::Images::named("tabbar_bg"));

    // The three buttons share y 4 and height 40: hide spans x 10 to 50, dial 55 to 265, delete 270
    // to 320.
    hide_ = new ui::Button(QRectF(10, 4, 40, 40), this);
    hide_->setBackgroundImage(ui::Images::named("keyboard_hide"));
    connect(hide_, &ui::Button::touchUpInside, this, &KeyboardBar::hideKeyboard);

    dial_ = new ui::Button(QRectF(55, 4, 210, 40), this);
    dial_->setBackgroundImage(ui::Images::named("dial_normal"));
    dial_->setBackgroundImage(ui::Images::named("dial_press"), ui::Button::Highlighted);
    connect(dial_, &ui::Button::touchUpInside, this, &KeyboardBar::handleDial);

    delete_ = new ui::Button(QRectF(270, 4, 50, 40), this);
    delete_->setImage(ui::Images::named("keydelete"));
    // The delete key reports on touch-down, so the delegate can start deleting as soon as the
    // finger lands, before any release.
    connect(delete_, &ui::Button::touchDown, this, &KeyboardBar::handleDelete);
    // A cancelled touch (grab lost, bar hidden, window left) ends the press like a release,
    // so the delete repeat never runs on unattended.
    for (auto end :
         {&ui::Button::touchUpInside, &ui::Button::touchUpOutside, &ui::Button::touchCancel})
        connect(delete_, end, this, [this] { deleteButtonReleased(delete_); });
}

void KeyboardBar::setDelegate(KeyboardBarDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

void KeyboardBar::hideKeyboard() {
    // Logged whether or not anyone observes the notification.
    platform::Analytics::shared().event("Dial", "foldKeyboard");
    // The bar only posts "Hide keyboard" with itself as object; the observers of that name do the
    // hiding.
    platform::NotificationCenter::shared().post("Hide keyboard",
                                                QVariant::fromValue<QObject*>(this));
}

void KeyboardBar::handleDial() {
    // When get() yields no delegate, the tap does nothing.
    if (KeyboardBarDelegate* d = delegate_.get())
        d->didDialKeyPressed();
}

void KeyboardBar::handleDelete() {
    // The press is logged even when no delegate takes it.
    platform::Analytics::shared().event("Dial", "delNum");
    if (KeyboardBarDelegate* d = delegate_.get())
        d->didBackspaceKeyPressed();
}

// The sender is ignored: a release inside, a release outside and a cancelled touch all give the
// same report.
void KeyboardBar::deleteButtonReleased(ui::Button*) {
    if (KeyboardBarDelegate* d = delegate_.get())
        d->didBackspaceKeyReleased();
}
