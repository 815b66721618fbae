// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Animation.h"
#include "Platform/UI/BackgroundRunner.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TickerLabel.h"
#include "support/LogCapture.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Only the Normal title, the Selected title and the Highlighted colour are set; every other lookup
// must fall back to the Normal value.
TEST(ButtonTest, StatesFallBackToNormal) {
    ScreenHarness harness;
    Button button(QRectF(0, 0, 100, 40), &harness.window());
    button.setTitle("普通");
    button.setTitle("选中", Button::Selected);
    button.setTitleColor(Qt::red, Button::Highlighted);
    struct Case {
        Button::State state;
        QString title;
        QColor color;
    };
    // Highlighted takes red but the Normal title; Selected|Highlighted takes the Selected title
    // and white, so the combined state does not pick up Highlighted's colour.
    const Case cases[] = {
        {Button::Normal, "普通", Qt::white},
        {Button::Highlighted, "普通", Qt::red},
        {Button::Disabled, "普通", Qt::white},
        {Button::Selected, "选中", Qt::white},
        {Button::State(Button::Selected | Button::Highlighted), "选中", Qt::white},
    };
    for (const Case& c : cases) {
        // The state is printed as an int to name the failing case.
        EXPECT_EQ(button.title(c.state), c.title) << int(c.state);
        EXPECT_EQ(button.titleColor(c.state), c.color) << int(c.state);
    }
}

// A title's insets widen or narrow the area it is centred in; a title moved past the bounds is
// still drawn whole (the widget reaches over it).
TEST(ButtonTest, TitleInsetsMoveTheCentredTitleAndItIsDrawnWhole) {
    ScreenHarness harness;
    struct Case {
        EdgeInsets insets;
        double shift;
    };
    // Worked numbers: the button is 80 wide, so with no insets the title centres at 40; a right
    // inset of -20 widens the area to 0..100 and a left inset of 20 narrows it to 20..80, both
    // centring at 50.
    for (const Case& c : {Case{{}, 0}, Case{{0, 0, 0, -20}, 10}, Case{{0, 20, 0, 0}, 10}}) {
        Button button(QRectF(200, 10, 80, 54), &harness.window());
        button.setTitleFont(systemFont(16));
        button.setTitle("退出登录");
        button.setTitleEdgeInsets(c.insets);
        const QRectF title = button.titleRectForContentRect(button.bounds());
        EXPECT_DOUBLE_EQ(title.center().x(), 40 + c.shift) << c.shift;
        // The widget's own rectangle in the button's points.
        const QRectF reach = QRectF(button.geometry()).translated(-button.frame().topLeft());
        EXPECT_TRUE(reach.contains(title)) << c.shift << " is cut";
    }
}

TEST(ButtonTest, TouchSignalsFollowTheFinger) {
    ScreenHarness harness;
    Button button(QRectF(10, 10, 100, 40), &harness.window());
    QStringList log;
    QObject::connect(&button, &Button::touchDown, [&] { log << "down"; });
    QObject::connect(&button, &Button::touchUpInside, [&] { log << "inside"; });
    QObject::connect(&button, &Button::touchUpOutside, [&] { log << "outside"; });
    QObject::connect(&button, &Button::touchCancel, [&] { log << "cancel"; });
    // A tap inside gives down then inside; a release 250 points along, past the 100-wide button,
    // gives outside.
    tap(&button);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(250, 5));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // Disabling the button while it is pressed cancels the touch; the later tap on the disabled
    // button logs nothing.
    button.setEnabled(false);
    tap(&button);
    EXPECT_EQ(log, QStringList({"down", "inside", "down", "outside", "down", "cancel"}));
}

TEST(LabelTest, HeadTruncationAndShrinkToFit) {
    ScreenHarness harness;
    Label label(QRectF(0, 0, 80, 20), &harness.window());
    label.setFont(systemFont(17));
    label.setText("13800138000 13900139000");
    label.setLineBreakMode(LineBreak::Head);
    // Both numbers at 17 points overflow 80 points, so head truncation keeps the end behind an
    // ellipsis character while tail truncation keeps the start.
    EXPECT_TRUE(label.displayedText().startsWith(QChar(0x2026)));
    EXPECT_TRUE(label.displayedText().endsWith("9000"));
    label.setLineBreakMode(LineBreak::Tail);
    EXPECT_TRUE(label.displayedText().startsWith("138"));

    label.setText("13800138000");
    // Shrinking picks a pixel size below 17 and no lower than the minimum 8 at which the text fits
    // the 80-point width.
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumFontSize(8);
    const QFont shrunk = label.displayedFont();
    EXPECT_LT(shrunk.pixelSize(), 17);
    EXPECT_GE(shrunk.pixelSize(), 8);
    EXPECT_LE(Label::textWidth(label.text(), shrunk), 80);
    label.setMinimumFontSize(16); // cannot fit: stops at the minimum
    EXPECT_EQ(label.displayedFont().pixelSize(), 16);
}

// Logs each proposed change as start,length,text and refuses any change whose text contains 'x'.
struct Veto : TextFieldDelegate {
    QStringList asked;
    bool shouldChange(TextField*, int start, int length, const QString& text) override {
        asked << QStringLiteral("%1,%2,%3").arg(start).arg(length).arg(text);
        return !text.contains('x');
    }
};

TEST(TextFieldTest, DelegateSeesTypedAndPastedChanges) {
    ScreenHarness harness;
    TextField field(QRectF(0, 0, 200, 30), &harness.window());
    Veto veto;
    field.setDelegate(&veto);
    typeInto(&field, "12x3");
    EXPECT_EQ(field.text(), "123");
    // Each keystroke is an insert of length 0: "1" at 0, "2" at 1, "x" at 2 refused, then "3"
    // still at 2 because the x never went in.
    EXPECT_EQ(veto.asked, QStringList({"0,0,1", "1,0,2", "2,0,x", "2,0,3"}));
    veto.asked.clear();
    Pasteboard::setText("45x");
    // Pasting goes through the same delegate: "45x" at the end (3,0) is refused; "45" over the
    // three selected characters (0,3) replaces them.
    field.lineEdit()->paste();
    EXPECT_EQ(field.text(), "123");
    Pasteboard::setText("45");
    field.lineEdit()->selectAll();
    field.lineEdit()->paste();
    EXPECT_EQ(field.text(), "45");
    EXPECT_EQ(veto.asked, QStringList({"3,0,45x", "0,3,45"}));
}

TEST(AnimationTest, ChangesAnimateAndCompletionsChain) {
    ScreenHarness harness;
    View view(QRectF(0, 0, 100, 100), &harness.window());
    QStringList log;
    animate(
        300, [&] { view.setFrame(QRectF(100, 0, 100, 100)); },
        [&](bool) {
            log << "first";
            // The second animation starts from the first's completion, so it runs from 300 to 600
            // ms of harness time.
            animate(
                300, [&] { view.setAlpha(0.0); }, [&](bool) { log << "second"; });
        });
    EXPECT_EQ(view.frame().x(), 100); // the set value at once
    // presentedFrame is what is drawn; it moves from 0 toward 100 and at 150 ms lies within 6
    // points of the midpoint.
    EXPECT_EQ(view.presentedFrame().x(), 0);
    harness.advance(150);
    EXPECT_NEAR(view.presentedFrame().x(), 50, 6);
    harness.advance(150);
    EXPECT_EQ(log, QStringList({"first"}));
    EXPECT_EQ(view.presentedFrame().x(), 100);
    harness.advance(300);
    EXPECT_EQ(log, QStringList({"first", "second"}));
    EXPECT_EQ(view.presentedAlpha(), 0.0);
}

TEST(AnimationTest, NothingRunsAfterItsContextDies) {
    ScreenHarness harness;
    auto* context = new QObject;
    int ran = 0;
    runInBackground(
        context, [] {}, [&] { ++ran; });
    EXPECT_EQ(ran, 1); // inline under the harness
    ThreadPoolRunner pool;
    // The pool runs the work off the main thread and posts the completion back; deleting the
    // context before that post is delivered drops it, so ran stays 1.
    pool.run(
        context, [] {}, [&] { ++ran; });
    delete context;
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, 1);

    auto* owner = new View(QRectF(0, 0, 10, 10), &harness.window());
    // The callback is bound to its owner: deleting it before the 100 ms mark means nothing runs at
    // 200 ms.
    platform::Scheduler::shared().after(100, owner, [&] { ++ran; });
    delete owner;
    harness.advance(200);
    EXPECT_EQ(ran, 1);
}

TEST(TickerLabelTest, DigitsRollToTheirNewValues) {
    ScreenHarness harness;
    TickerLabel ticker(QRectF(0, 0, 100, 30), &harness.window());
    ticker.setText("120", false);
    ticker.setText("185");
    EXPECT_TRUE(ticker.isRolling());
    // At 750 ms each changed digit is half way through its steps while the unchanged leading 1
    // stays.
    harness.advance(750);
    EXPECT_EQ(ticker.shownText(), "153"); // half way: 2->8 is 3 of 6 steps, 0->5 3 of 5
    // By 1550 ms the roll has ended on the new value.
    harness.advance(800);
    EXPECT_FALSE(ticker.isRolling());
    EXPECT_EQ(ticker.shownText(), "185");
}

TEST(ImagesTest, KnownNamesDrawAndMissingOnesAreBlank) {
    ScreenHarness harness;
    // Clears misses recorded earlier so the final list holds only this test's.
    Images::takeMissingNames();
    EXPECT_FALSE(Images::named("tabbar_bg.png").isNull());
    // A name without extension resolves too, sized in device-independent points.
    EXPECT_EQ(Images::named("back_up").deviceIndependentSize(), QSizeF(12, 21));
    LogCapture logs;
    EXPECT_TRUE(Images::named("no_such_picture.png").isNull());
    EXPECT_TRUE(Images::named("no_such_picture").isNull());
    // Two misses of the same picture, with and without ".png", write one warning but are both
    // recorded, with the extension dropped.
    EXPECT_EQ(logs.lines().filter("no_such_picture").size(), 1);
    EXPECT_EQ(Images::takeMissingNames(), QStringList({"no_such_picture", "no_such_picture"}));
}

} // namespace
