// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/KeyboardBar.h"
#include "Platform/UI/Images.h"
#include "support/NotificationSpy.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class BarLog : public QObject, public KeyboardBarDelegate {
public:
    void didBackspaceKeyPressed() override { log << "delete down"; }
    void didBackspaceKeyReleased() override { log << "delete up"; }
    void didDialKeyPressed() override { log << "dial"; }
    QStringList log;
};

class KeyboardBarTest : public ::testing::Test {
protected:
    ScreenHarness harness;
    KeyboardBar bar{QRectF(0, 400, 320, 64), &harness.window()};
    BarLog delegate;
    NotificationSpy hide{"Hide keyboard", harness.notifications()};

    void SetUp() override {
        bar.setDelegate(&delegate);
        bar.show();
    }
};

TEST_F(KeyboardBarTest, ThreeKeysWhereAndHowTheyShow) {
    EXPECT_EQ(bar.hideButton()->frame(), QRectF(10, 4, 40, 40));
    EXPECT_EQ(bar.dialButton()->frame(), QRectF(55, 4, 210, 40));
    EXPECT_EQ(bar.deleteButton()->frame(), QRectF(270, 4, 50, 40));
    EXPECT_EQ(bar.backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(bar.dialButton()->backgroundImage(ui::Button::Highlighted).cacheKey(),
              ui::Images::named("dial_press").cacheKey());
    EXPECT_FALSE(bar.hideButton()->backgroundImage().isNull());
    EXPECT_FALSE(bar.dialButton()->backgroundImage().isNull());
    EXPECT_FALSE(bar.deleteButton()->image().isNull());
    EXPECT_TRUE(ui::Images::takeMissingNames().isEmpty());
}

TEST_F(KeyboardBarTest, HideRecordsAndPostsWithTheBarDialReportsOnRelease) {
    tap(bar.hideButton());
    ASSERT_EQ(hide.count(), 1);
    EXPECT_EQ(hide.at(0).notification.object.value<QObject*>(), &bar);
    EXPECT_EQ(harness.analytics().events(), QStringList({"event Dial/foldKeyboard"}));

    QTest::mousePress(bar.dialButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(delegate.log.isEmpty());
    QTest::mouseRelease(bar.dialButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(delegate.log, QStringList({"dial"}));
}

// Each way a press on delete can end reports the end exactly once.
TEST_F(KeyboardBarTest, DeletePressEndsOnReleaseInsideOutsideOrCancel) {
    const std::function<void()> ends[] = {
        [&] { QTest::mouseRelease(bar.deleteButton(), Qt::LeftButton, {}, QPoint(5, 5)); },
        [&] { QTest::mouseRelease(bar.deleteButton(), Qt::LeftButton, {}, QPoint(5, 300)); },
        [&] { bar.hide(); },
    };
    int round = 0;
    for (const auto& end : ends) {
        SCOPED_TRACE(round++);
        bar.show();
        delegate.log.clear();
        harness.analytics().calls.clear();
        QTest::mousePress(bar.deleteButton(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(delegate.log, QStringList({"delete down"}));
        EXPECT_EQ(harness.analytics().events(), QStringList({"event Dial/delNum"}));
        end();
        EXPECT_EQ(delegate.log, QStringList({"delete down", "delete up"}));
    }
}

} // namespace
