// SPDX-License-Identifier: GPL-3.0-or-later
// toast: a short message over a screen, caught before it fades.
#include "../SceneRegistry.h"
#include "Platform/UI/Toast.h"
#include "SceneKit.h"

namespace {

const SceneRegistration scene("toast", [](ScreenHarness& harness) {
    buildCanvas(harness, QColor(235, 235, 242));
    ui::Toast::show(QStringLiteral("号码已复制到剪贴板"), ui::Toast::Position::Center, 60000);
});

} // namespace
