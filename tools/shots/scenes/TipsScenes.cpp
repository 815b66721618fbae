// SPDX-License-Identifier: GPL-3.0-or-later
// tips.0 ... tips.3: the four empty-state views on a list's dark background.
#include "../SceneRegistry.h"
#include "DKVoip/Core/Common/View/DKTipsView.h"
#include "SceneKit.h"

namespace {

void buildTips(ScreenHarness& harness, unsigned type) {
    ui::View* canvas = buildCanvas(harness, QColor(47, 58, 70));
    harness.window().setStatusStripLight(true);
    // Type 3 sits at its view's origin; the others centre themselves in its width.
    const QRectF frame = type == 3 ? QRectF(120, 200, 80, 120) : QRectF(0, 180, 320, 220);
    canvas->addSubview(new DKTipsView(frame, type));
}

const SceneRegistration t0("tips.0", [](ScreenHarness& h) { buildTips(h, 0); });
const SceneRegistration t1("tips.1", [](ScreenHarness& h) { buildTips(h, 1); });
const SceneRegistration t2("tips.2", [](ScreenHarness& h) { buildTips(h, 2); });
const SceneRegistration t3("tips.3", [](ScreenHarness& h) { buildTips(h, 3); });

} // namespace
