// SPDX-License-Identifier: GPL-3.0-or-later
// uikit.controls: buttons in four states, labels with coloured runs and head truncation, plain
// and secure fields, both spinners and a rolling-digit label.
#include "../SceneRegistry.h"
#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TickerLabel.h"
#include "SceneKit.h"

namespace {

// Lays out a section heading as a bold 13-point grey label, 290 wide and 18 high, starting at x 15
// and the given y on `parent`.
ui::Label* caption(ui::View* parent, double y, const QString& text) {
    auto* label = new ui::Label(QRectF(15, y, 290, 18), parent);
    label->setFont(ui::boldSystemFont(13));
    label->setTextColor(QColor(109, 109, 114));
    label->setText(text);
    return label;
}

const SceneRegistration scene("uikit.controls", [](ScreenHarness& harness) {
    ui::View* canvas = buildCanvas(harness, QColor(235, 235, 242));
    caption(canvas, 30, QStringLiteral("按钮：普通 / 按下 / 选中 / 禁用"));
    const char* titles[] = {"普通", "按下", "选中", "禁用"};
    // The buttons start at x = 15 + i × 74: 15, 89, 163 and 237. Each is 68 wide with a 6-point
    // gap, so the last ends at 305, the same right edge as the 290-wide captions.
    for (int i = 0; i < 4; ++i) {
        auto* b = new ui::Button(QRectF(15 + i * 74, 52, 68, 36), canvas);
        b->setTitle(QString::fromUtf8(titles[i]));
        b->setBackgroundColor(QColor(51, 178, 122));
        b->setCornerRadius(5);
        // Every button gets both the disabled and the selected title colours. Only the button
        // later put into that state shows the matching colour.
        b->setTitleColor(QColor(255, 255, 255, 110), ui::Button::Disabled);
        b->setTitleColor(QColor(255, 236, 140), ui::Button::Selected);
        // The index picks the state in the same order as `titles`: 0 stays normal, 1 is
        // highlighted (pressed), 2 is selected and 3 is disabled.
        if (i == 1)
            b->setHighlighted(true);
        if (i == 2)
            b->setSelected(true);
        if (i == 3)
            b->setEnabled(false);
    }
    caption(canvas, 100, QStringLiteral("标签：彩色片段 / 头部截断"));
    auto* runs = new ui::Label(QRectF(15, 122, 290, 24), canvas);
    runs->setFont(ui::systemFont(16));
    // Each run is {start, length, colour, optional font}. {3, 3} covers "128", after "剩余" and the
    // space. {15, 6} covers "12月31日". std::nullopt leaves that run in the label's 16-point font.
    runs->setAttributedText(QStringLiteral("剩余 128 分钟，有效期至 12月31日"),
                            {{3, 3, QColor(230, 60, 50), ui::boldSystemFont(18)},
                             {15, 6, QColor(0, 122, 255), std::nullopt}});
    auto* head = new ui::Label(QRectF(15, 150, 150, 24), canvas);
    head->setFont(ui::systemFont(16));
    // Head truncation puts the ellipsis at the start, so the end of the three numbers stays
    // visible in the 150-wide frame.
    head->setLineBreakMode(ui::LineBreak::Head);
    head->setText(QStringLiteral("13800138000, 13900139000, 13700137000"));
    auto* twoLines = new ui::Label(QRectF(175, 146, 130, 40), canvas);
    twoLines->setFont(ui::systemFont(13));
    // The 40-high frame starts 4 above its neighbour's 150 and is sized for two 13-point lines of
    // the long sentence.
    twoLines->setNumberOfLines(2);
    twoLines->setText(QStringLiteral("要显示联系人，请前往系统的设置，依次选择隐私和通讯录"));
    caption(canvas, 190, QStringLiteral("输入框：普通 / 密码"));
    auto* plain = new ui::TextField(QRectF(15, 212, 290, 36), canvas);
    plain->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    plain->setPlaceholder(QStringLiteral("请输入手机号码"));
    plain->setPlaceholderColor(QColor(170, 170, 170));
    auto* secure = new ui::TextField(QRectF(15, 256, 290, 36), canvas);
    secure->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    // The field is secure, so "secret12" is drawn masked rather than as plain text.
    secure->setSecureTextEntry(true);
    secure->setText(QStringLiteral("secret12"));
    caption(canvas, 304, QStringLiteral("等待指示：白色 / 灰色"));
    auto* dark = new ui::View(QRectF(15, 326, 60, 40), canvas);
    dark->setBackgroundColor(QColor(47, 58, 70));
    dark->setCornerRadius(6);
    // The white spinner is a child of the 60 × 40 dark box, so its frame is box-relative. (60 −
    // 20) / 2 = 20 and (40 − 20) / 2 = 10 centre it in the box.
    auto* white = new ui::ActivityIndicator(ui::ActivityIndicator::Style::White, dark);
    white->setFrame(QRectF(20, 10, 20, 20));
    white->startAnimating();
    // The gray spinner sits directly on the canvas. Its top of 336 is 10 below the box's 326,
    // which lines it up with the white one.
    auto* gray = new ui::ActivityIndicator(ui::ActivityIndicator::Style::Gray, canvas);
    gray->setFrame(QRectF(100, 336, 20, 20));
    gray->startAnimating();
    caption(canvas, 380, QStringLiteral("滚动数字"));
    auto* ticker = new ui::TickerLabel(QRectF(15, 402, 150, 44), canvas);
    ticker->setFont(ui::boldSystemFont(36));
    ticker->setTextColor(QColor(51, 178, 122));
    // With 24 per character, the three digits take 72 of the 150-wide frame.
    ticker->setCharacterWidth(24);
    // The first value, 120, is set with `false`. The second call then changes it to 386, so each
    // digit rolls from its old value.
    ticker->setText(QStringLiteral("120"), false);
    ticker->setText(QStringLiteral("386"));
});

} // namespace
