// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/DialPad.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/KeyCommands.h"
#include "Platform/UI/Screen.h"

#include <array>

namespace {

// One screen size's key geometry. Key (row r, column c) sits at (columns[c], rows[r]) with size
// widths[c] × keyHeight; rows and columns are the keys' top and left edges.
struct PadLayout {
    const char* background;
    QSizeF backgroundSize;
    std::array<double, 4> rows;
    std::array<double, 3> columns;
    std::array<double, 3> widths; // the middle column is the widest
    double keyHeight;
};

// Tall rows are 67 apart with 66-high keys, so the last row ends at 202 + 66 = 268, below the
// 261-high picture.
const PadLayout kTall{"call_keyboard_bg", {320, 261},      {1, 68, 135, 202},
                      {0, 106, 215},      {105, 108, 105}, 66};
// Short rows are 52 apart with 51-high keys; the last row ends at 157 + 51 = 208, just past the
// 206-high picture.
const PadLayout kShort{
    "call_keyboard_bg_Iphone4", {320, 206}, {1, 53, 105, 157}, {2, 108, 214}, {104, 105, 104}, 51};

// The grid is filled row by row, three keys a row. "star" and "pone" are picture names;
// addNumericKeyWithTitle turns them into the titles "*" and "#".
const std::array<const char*, 12> kKeys{"1", "2", "3", "4",    "5", "6",
                                        "7", "8", "9", "star", "0", "pone"};

} // namespace

DialPad::DialPad(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    const PadLayout& layout = ui::screen() == ui::Screen::Tall ? kTall : kShort;
    auto* background = new ui::ImageView(QRectF(QPointF(0, 0), layout.backgroundSize));
    background->setImage(ui::Images::named(layout.background));
    addSubview(background);
    for (int i = 0; i < int(kKeys.size()); ++i) {
        // Index 10 ("0") gives row 3, column 1: on the tall screen that is (106, 202), 108 wide.
        const int row = i / 3, column = i % 3;
        ui::Button* key =
            addNumericKeyWithTitle(kKeys[i], QRectF(layout.columns[column], layout.rows[row],
                                                    layout.widths[column], layout.keyHeight));
        addSubview(key);
    }
    // The last row reaches past the picture: the pad is as tall as its keys, so none is cut.
    const double keysBottom = layout.rows.back() + layout.keyHeight;
    // This only ever grows the frame. A frame already taller than the keys keeps its height.
    if (keysBottom > frame.height())
        setFrame(QRectF(frame.topLeft(), QSizeF(frame.width(), keysBottom)));
    // A keyboard's "0"-"9", "*" and "#" press the keys while the pad shows.
    auto* keys = new ui::KeyCommands(this);
    // This binds every direct child button present at this point by the first character of its
    // title. "0"-"9", "*" and "#" have the same code points as the matching Qt keys, so the cast
    // lands on the right key. A button added after construction is not bound.
    for (ui::Button* key : findChildren<ui::Button*>(Qt::FindDirectChildrenOnly))
        keys->bind(Qt::Key(key->title().front().unicode()), key);
}

// The object name stays the picture name ("star", not "*"), so keyNamed must be asked for "star"
// and "pone". The titles are drawn transparent: only the pictures show, but the title still
// carries the key text to the delegate.
ui::Button* DialPad::addNumericKeyWithTitle(const QString& name, const QRectF& frame) {
    auto* key = new ui::Button(frame);
    key->setObjectName(name);
    key->setBackgroundImage(ui::Images::named(name + "_call_normal"), ui::Button::Normal);
    key->setBackgroundImage(ui::Images::named(name + "_call_press"), ui::Button::Highlighted);
    key->setTitle(name == "star" ? "*" : name == "pone" ? "#" : name);
    key->setTitleColor(Qt::transparent, ui::Button::Normal);
    key->setTitleColor(Qt::transparent, ui::Button::Highlighted);
    connect(key, &ui::Button::touchUpInside, this, [this, key] { pressNumericKey(key); });
    return key;
}

void DialPad::pressNumericKey(ui::Button* key) {
    // When no delegate is available the tap is dropped.
    if (PadDelegate* delegate = delegate_.get())
        delegate->didDialNumericKeyPressed(key);
}

ui::Button* DialPad::keyNamed(const QString& name) const {
    return findChild<ui::Button*>(name, Qt::FindDirectChildrenOnly);
}

void DialPad::setDelegate(PadDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}
