// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/KeyboardView.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/LongPressRecognizer.h"

namespace {

// name picks the images name_normal and name_press; character becomes the button's title.
struct Key {
    const char* name;
    const char* character;
    int tag; // 1 and 2 mark the keys with a long press
};

// Rows top to bottom; the bottom row uses the images "star" and "pone" for "*" and "#", and only
// its "*" (tag 1) and "0" (tag 2) get a long press.
constexpr Key kKeys[4][3] = {
    {{"1", "1", 0}, {"2", "2", 0}, {"3", "3", 0}},
    {{"4", "4", 0}, {"5", "5", 0}, {"6", "6", 0}},
    {{"7", "7", 0}, {"8", "8", 0}, {"9", "9", 0}},
    {{"star", "*", 1}, {"0", "0", 2}, {"pone", "#", 0}},
};
// Rows are 65 high with 0.5 gaps; the last is 70, so the keys reach down to 266.5.
constexpr double kRowY[4] = {0, 65.5, 131, 196.5};
constexpr double kRowHeight[4] = {65, 65, 65, 70};
// Columns span 0 to 106.5, 107 to 213 and 213.5 to 319.5.
constexpr double kColumnX[3] = {0, 107, 213.5};
constexpr double kColumnWidth[3] = {106.5, 106, 106};
// Used twice: as the recognizer's hold time and as the delay from the gesture's start to
// handleKeyPressAndHold.
constexpr int kHoldMs = 500;

} // namespace

KeyboardView::KeyboardView(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    setBackgroundPattern(ui::Images::named("keyboard_bg"));
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Key& key = kKeys[row][column];
            ui::Button* button = addNumericKeyWithTitle(
                key.name, key.character,
                QRectF(kColumnX[column], kRowY[row], kColumnWidth[column], kRowHeight[row]));
            // Keys with tag 0 keep the default tag and get no recognizer.
            if (key.tag == 0)
                continue;
            button->setTag(key.tag);
            auto* longPress = new ui::LongPressRecognizer(
                button, kHoldMs, [this](ui::GestureRecognizer& r) { userLongPressed(r); });
            // Parented to the button, so the recognizer is deleted with its key.
            longPress->setParent(button);
        }
    }
}

ui::Button* KeyboardView::addNumericKeyWithTitle(const QString& name, const QString& character,
                                                 const QRectF& frame) {
    auto* key = new ui::Button(frame, this);
    key->setImage(ui::Images::named(name + "_normal"), ui::Button::Normal);
    key->setImage(ui::Images::named(name + "_press"), ui::Button::Highlighted);
    key->setTitle(character);
    // The title holds the key's character for keyFor and the delegate but is drawn transparent;
    // the images show the key.
    key->setTitleColor(Qt::transparent);
    // Keys report on touch-down; the touch-up handler does nothing.
    connect(key, &ui::Button::touchDown, this, [this, key] { pressNumericKeyDown(key); });
    connect(key, &ui::Button::touchUpInside, this, [this, key] { pressNumericKeyUp(key); });
    return key;
}

void KeyboardView::setDelegate(KeyboardViewDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

ui::Button* KeyboardView::keyFor(const QString& character) const {
    // Only direct children are searched, by title; the first match is returned.
    for (ui::Button* key : findChildren<ui::Button*>(Qt::FindDirectChildrenOnly))
        if (key->title() == character)
            return key;
    return nullptr;
}

void KeyboardView::pressNumericKeyDown(ui::Button* key) {
    if (KeyboardViewDelegate* d = delegate_.get())
        d->didNumericKeyPressed(key);
}

void KeyboardView::pressNumericKeyUp(ui::Button*) {}

// Only the start of the gesture schedules the replacement: later movement reports would
// otherwise replace a character typed within the next half second.
void KeyboardView::userLongPressed(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureRecognizer::Began || !recognizer.view())
        return;
    // Tag 1 means "*"; any other tag (the "0" key has 2) means "0".
    charString_ = recognizer.view()->tag() == 1 ? QStringLiteral("*") : QStringLiteral("0");
    // charString_ is read when the delay ends, not now, so a second long press within the half
    // second decides the replacement.
    platform::Scheduler::shared().after(kHoldMs, this, [this] { handleKeyPressAndHold(); });
}

void KeyboardView::handleKeyPressAndHold() {
    KeyboardViewDelegate* d = delegate_.get();
    if (!d)
        return;
    // "0" asks for "+", "*" for ","; any other value asks for nothing.
    if (charString_ == QLatin1String("0"))
        d->keyboardView(this, QStringLiteral("+"));
    else if (charString_ == QLatin1String("*"))
        d->keyboardView(this, QStringLiteral(","));
}
