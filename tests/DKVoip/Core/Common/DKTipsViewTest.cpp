// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/View/DKTipsView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "support/ui/ScreenHarness.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Expected frames of every picture and every label, in the order findChildren returns them, with
// each label's text.
struct TipsCase {
    unsigned type;
    QList<QRectF> pictures;
    QList<QPair<QString, QRectF>> texts;
};

class DKTipsViewTest : public ::testing::TestWithParam<TipsCase> {};

// Frames relative to the tips view, whatever the nesting.
QRectF frameIn(QWidget* root, View* v) {
    // The view's origin is mapped up through any intermediate parents, while the size comes from
    // its own frame. A label inside a container is therefore compared in tips-view coordinates.
    return QRectF(v->mapTo(root, QPoint(0, 0)), v->frame().size());
}

TEST_P(DKTipsViewTest, ElementsSitWhereTheTypeSays) {
    ScreenHarness harness;
    const TipsCase& c = GetParam();
    // The tips view itself sits at y 100, but frameIn measures from its own origin, so the
    // expected frames start near 0.
    DKTipsView tips(QRectF(0, 100, 300, 300), c.type);
    // The background must be fully transparent so the tips overlay whatever is behind them.
    EXPECT_EQ(tips.backgroundColor().alpha(), 0);
    QList<QRectF> pictures;
    for (ImageView* v : tips.findChildren<ImageView*>()) {
        pictures << frameIn(&tips, v);
        EXPECT_FALSE(v->image().isNull());
    }
    // For types 0 and 1 the 62-wide picture is centred in 300: (300 − 62) / 2 = 119. The 120-wide
    // text gives (300 − 120) / 2 = 90, placed at the picture's bottom edge.
    EXPECT_EQ(pictures, c.pictures);
    QList<QPair<QString, QRectF>> texts;
    for (Label* l : tips.findChildren<Label*>())
        texts << qMakePair(l->text(), frameIn(&tips, l));
    EXPECT_EQ(texts, c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DKTipsViewTest,
    ::testing::Values(
        TipsCase{0, {QRectF(119, 0, 62, 60)}, {{"暂无通话记录", QRectF(90, 60, 120, 44)}}},
        TipsCase{1, {QRectF(119, 0, 62, 62)}, {{"暂无联系人", QRectF(90, 62, 120, 44)}}},
        TipsCase{
            2,
            {QRectF(119, 0, 62, 62)},
            {{"未授权ZOdu访问通讯录", QRectF(30, 78, 240, 44)},
             {"要显示联系人，请前往系统的“设置”，依次选择“隐私” > “通讯录”，然后允许ZOdu访问通讯录",
              QRectF(10, 112, 280, 80)}}},
        TipsCase{3, {QRectF(0, 0, 80, 80)}, {{"无结果", QRectF(0, 85, 80, 30)}}},
        TipsCase{4, {}, {}}));

TEST(DKTipsViewFontsTest, LabelsUseTheirFonts) {
    ScreenHarness harness;
    // Type 2 is the only case with two labels: a title and a longer explanation.
    DKTipsView two(QRectF(0, 0, 320, 300), 2);
    const QList<Label*> labels = two.findChildren<Label*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_TRUE(labels[0]->font().bold());
    EXPECT_EQ(labels[0]->font().pixelSize(), 16);
    EXPECT_FALSE(labels[1]->font().bold());
    EXPECT_EQ(labels[1]->numberOfLines(), 3);
    // The explanation is white at 80 % opacity and limited to three lines.
    EXPECT_EQ(labels[1]->textColor(), QColor::fromRgbF(1, 1, 1, 0.8));
    DKTipsView three(QRectF(0, 0, 320, 300), 3);
    // Type 3's single label uses a larger 18-pixel font.
    EXPECT_EQ(three.findChildren<Label*>().front()->font().pixelSize(), 18);
}

} // namespace
