// SPDX-License-Identifier: GPL-3.0-or-later
// hint.shake: a login field that was shaken, with the red hint below it.
#include "../SceneRegistry.h"
#include "DKVoip/Public/Hints/HintMessageView.h"
#include "DKVoip/Public/PubAnimation/PubAnimation.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/TextField.h"
#include "SceneKit.h"

namespace {

// The field holds a partial 7-digit number and is shaken. The hint goes 6 below its bottom edge
// (120 + 44 = 164, hint at 170), with the same x and width.
const SceneRegistration scene("hint.shake", [](ScreenHarness& harness) {
    ui::View* canvas = buildCanvas(harness, QColor(235, 235, 242));
    auto* field = new ui::TextField(QRectF(20, 120, 280, 44), canvas);
    field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    field->setPlaceholder(QStringLiteral("请输入手机号码"));
    field->setText(QStringLiteral("1380013"));
    PubAnimation::shakeAnimation(field);
    HintMessageView::showMessage(QStringLiteral("请输入正确的手机号码"), canvas,
                                 QRectF(20, 170, 280, 20));
});

} // namespace
