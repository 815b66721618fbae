// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/KeyboardView.h"
#include "Platform/UI/Images.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records what the pad reports, in order.
class PadLog : public QObject, public KeyboardViewDelegate {
public:
    void didNumericKeyPressed(ui::Button* key) override { log << "key " + key->title(); }
    void keyboardView(KeyboardView*, const QString& replacement) override {
        log << "replace " + replacement;
    }
    QStringList log;
};

class KeyboardViewTest : public ::testing::Test {
protected:
    ScreenHarness harness;
    KeyboardView pad{QRectF(0, 100, 320, 266), &harness.window()};
    PadLog delegate;

    void SetUp() override {
        pad.setDelegate(&delegate);
        pad.show();
    }
    void press(const QString& character) {
        QTest::mousePress(pad.keyFor(character), Qt::LeftButton, {}, QPoint(30, 30));
    }
    void release(const QString& character) {
        QTest::mouseRelease(pad.keyFor(character), Qt::LeftButton, {}, QPoint(30, 30));
    }
};

struct KeyCase {
    const char* character;
    const char* image; // the key's name in its image names
    QRectF frame;
    int tag;
};

TEST_F(KeyboardViewTest, TwelveKeysOnTheGridWithTheirPicturesAndHiddenTitles) {
    const KeyCase keys[] = {
        {"1", "1", {0, 0, 106.5, 65}, 0},     {"2", "2", {107, 0, 106, 65}, 0},
        {"3", "3", {213.5, 0, 106, 65}, 0},   {"4", "4", {0, 65.5, 106.5, 65}, 0},
        {"5", "5", {107, 65.5, 106, 65}, 0},  {"6", "6", {213.5, 65.5, 106, 65}, 0},
        {"7", "7", {0, 131, 106.5, 65}, 0},   {"8", "8", {107, 131, 106, 65}, 0},
        {"9", "9", {213.5, 131, 106, 65}, 0}, {"*", "star", {0, 196.5, 106.5, 70}, 1},
        {"0", "0", {107, 196.5, 106, 70}, 2}, {"#", "pone", {213.5, 196.5, 106, 70}, 0},
    };
    EXPECT_EQ(pad.findChildren<ui::Button*>().size(), 12);
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.character);
        ui::Button* key = pad.keyFor(k.character);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->frame(), k.frame);
        EXPECT_EQ(key->tag(), k.tag);
        EXPECT_EQ(key->titleColor().alpha(), 0);
        const QString name = QString::fromLatin1(k.image);
        EXPECT_EQ(key->image().cacheKey(), ui::Images::named(name + "_normal").cacheKey());
        EXPECT_EQ(key->image(ui::Button::Highlighted).cacheKey(),
                  ui::Images::named(name + "_press").cacheKey());
        EXPECT_FALSE(key->image(ui::Button::Highlighted).isNull());
    }
    EXPECT_TRUE(ui::Images::exists("keyboard_bg"));
    EXPECT_TRUE(ui::Images::takeMissingNames().isEmpty());
}

TEST_F(KeyboardViewTest, KeysReportOnTouchDownAndNotAgainOnRelease) {
    press("5");
    EXPECT_EQ(delegate.log, QStringList({"key 5"}));
    release("5");
    tap(pad.keyFor("#"));
    EXPECT_EQ(delegate.log, QStringList({"key 5", "key #"}));
}

// The replacement comes half a second after the long press is recognised: 1.0 s after the
// touch-down, and once per press however the finger moves meanwhile.
TEST_F(KeyboardViewTest, HoldingStarOrZeroReplacesTheLastCharacterOncePerPress) {
    for (auto [character, replacement] : {std::pair{"0", "+"}, std::pair{"*", ","}}) {
        SCOPED_TRACE(character);
        delegate.log.clear();
        press(character);
        harness.advance(999);
        ui::Button* key = pad.keyFor(character);
        QTest::mouseMove(key, QPoint(34, 30));
        EXPECT_EQ(delegate.log, QStringList({QString("key ") + character}));
        EXPECT_EQ(pad.charString(), character);
        harness.advance(1);
        EXPECT_EQ(delegate.log.size(), 2);
        QTest::mouseMove(key, QPoint(38, 30));
        harness.advance(2000);
        release(character);
        EXPECT_EQ(delegate.log,
                  QStringList({QString("key ") + character, QString("replace ") + replacement}));
    }
    // A short press of "0" is only a key.
    delegate.log.clear();
    press("0");
    harness.advance(300);
    release("0");
    harness.advance(2000);
    EXPECT_EQ(delegate.log, QStringList({"key 0"}));
}

TEST_F(KeyboardViewTest, AGoneDelegateHearsNothing) {
    auto gone = std::make_unique<PadLog>();
    pad.setDelegate(gone.get());
    press("0");
    harness.advance(500);
    gone.reset();
    harness.advance(600); // the pending replacement finds no delegate
    release("0");
    press("1");
    release("1");
    EXPECT_TRUE(delegate.log.isEmpty());
}

} // namespace
