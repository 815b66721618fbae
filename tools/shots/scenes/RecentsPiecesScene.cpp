// SPDX-License-Identifier: GPL-3.0-or-later
// recents.pieces: the minutes header at 30 minutes with its ring filled, the dial pad with
// "5" held down, and the pad's bar, on the list's dark background.
#include "../SceneRegistry.h"
#include "DKVoip/Core/Recents/DKHeadView.h"
#include "DKVoip/Core/Recents/KeyboardBar.h"
#include "DKVoip/Core/Recents/KeyboardView.h"
#include "DKVoip/Core/Recents/RingFill.h"
#include "SceneKit.h"

namespace {

const SceneRegistration scene("recents.pieces", [](ScreenHarness& harness) {
    ui::View* canvas = buildCanvas(harness, QColor(38, 52, 66));
    harness.window().setStatusStripLight(true);
    auto* head = new DKHeadView(QRectF(0, 10, 320, 190));
    canvas->addSubview(head);
    head->refreshStart();
    head->refreshStop();
    head->refreshTime(QStringLiteral("30"), false);
    auto* fill = new RingFill;
    fill->setParent(head);
    fill->start(head, QStringLiteral("30"), 30);
    const double h = ui::screenSize().height();
    auto* pad = new KeyboardView(QRectF(0, h - 266 - 49, 320, 266));
    canvas->addSubview(pad);
    pad->keyFor(QStringLiteral("5"))->setHighlighted(true);
    canvas->addSubview(new KeyboardBar(QRectF(0, h - 49, 320, 64)));
    harness.settle();
});

} // namespace
