// SPDX-License-Identifier: GPL-3.0-or-later
// The recents tab's dial pad: showing and hiding, the T9 search rows, the held keys, the
// delete key's timeline, the dial key, and the click-through from the home bar to a call.
#include "RecentsFixture.h"

#include "DKVoip/Core/Common/CallScreen/CallInfoView.h"
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Core/Common/HomeTabbar.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/TableViewCell.h"
#include "support/ui/Touch.h"

#include <QTest>

namespace {

// Raised pad: 320 wide and 266 high with its top at 253, so its bottom edge at 519 meets the top
// of the bar frame the first test checks (568 - 49).
const QRectF kPadUp(0, 568 - 266 - 49, 320, 266);
// Lowered pad: its top sits 400 below the raised top, at 653, and it has zero height. Frames are
// compared exactly, so both rects must match what the screen sets.
const QRectF kPadDown(0, 568 - 266 - 49 + 400, 320, 0);

// The centre is in the widget's own coordinates, which is the form QTest::mousePress and
// mouseRelease take for their position.
QPoint centreOf(const QWidget* widget) {
    return widget->rect().center();
}

} // namespace

// After the show notification the bar is in place by 150 ms while the pad still waits at kPadDown.
// The pad is up by 400 ms and hangs on the tab controller's view. The app records exactly one
// call, so a second show or hide during the rise would fail here.
TEST_F(RecentsTest, ThePadRisesOnTheBarAndHidingItKeepsTheNumber) {
    openHome();
    harness.app().calls.clear();
    harness.notifications().post(QStringLiteral("Show Keyboard"));
    ASSERT_TRUE(screen->keyboard());
    EXPECT_EQ(screen->keyboard()->frame(), kPadDown);
    harness.advance(150);
    EXPECT_EQ(screen->keyboardBar()->frame(), QRectF(0, 568 - 49, 320, 64));
    EXPECT_EQ(screen->keyboard()->frame(), kPadDown) << "the pad waits 0.2 s";
    harness.advance(250);
    EXPECT_EQ(screen->keyboard()->frame(), kPadUp);
    EXPECT_EQ(screen->keyboard()->parentWidget(), tabs->view());
    EXPECT_EQ(harness.app().calls, QStringList{"Notselected"});

    type("138");
    EXPECT_EQ(screen->inputStr(), "138");
    // Only the last digit's tone is checked here, along with the request for the playback
    // category.
    EXPECT_TRUE(harness.sounds().played.contains("system dtmf-8"));
    EXPECT_TRUE(harness.audioSession().requestedCategories().contains(
        platform::AudioSession::Category::Playback));
    // While a number is typed, the list has no table header.
    EXPECT_EQ(screen->tableview()->tableHeaderView(), nullptr);

    // Hiding runs in the reverse order of showing. The pad is down by 250 ms while the bar is
    // still at x 0, and by 550 ms the bar has moved 320 to the right, one screen width.
    tap(screen->keyboardBar()->hideButton());
    EXPECT_TRUE(harness.analytics().events().contains("event Dial/foldKeyboard"));
    harness.advance(250);
    EXPECT_EQ(screen->keyboard()->frame(), kPadDown);
    EXPECT_EQ(screen->keyboardBar()->frame().x(), 0) << "the bar leaves 0.3 s later";
    harness.advance(300);
    EXPECT_EQ(screen->keyboardBar()->frame().x(), 320);
    // Hiding keeps the typed number as the title, keeps the filtered rows, and leaves the clear
    // button showing.
    EXPECT_EQ(harness.app().calls.last(), "Canselected");
    EXPECT_EQ(screen->inputStr(), "138");
    EXPECT_EQ(screen->titleLabel()->text(), "138");
    EXPECT_TRUE(screen->clearBtn()->isVisible());
    EXPECT_FALSE(rows().isEmpty());

    showPad();
    EXPECT_EQ(screen->keyboard()->frame(), kPadUp);
    EXPECT_EQ(screen->inputStr(), "138");

    // A drag on the list puts the pad away as well.
    harness.app().calls.clear();
    // Once things settle, the drag has taken pad and bar away together with no staged delay, and
    // the number is still kept.
    screen->tableview()->simulateDrag(-40, false);
    harness.settle();
    EXPECT_EQ(screen->keyboard()->frame(), kPadDown);
    EXPECT_EQ(screen->keyboardBar()->frame().x(), 320);
    EXPECT_TRUE(harness.app().calls.contains("Canselected"));
    EXPECT_EQ(screen->inputStr(), "138");
}

// A single "6" matches both by name and by number. Name matches come first and are marked red on
// the text label; number matches follow and are marked red on the detail label.
TEST_F(RecentsTest, SearchListsNameMatchesInRedThenNumbersWithTheDigitsInRed) {
    storeCalls({kZhang});
    openHome();
    showPad();
    type("6");
    const int names = int(screen->searchByName().size());
    const int phones = int(screen->searchByPhone().size());
    ASSERT_GT(names, 0);
    ASSERT_GT(phones, 0);
    EXPECT_TRUE(screen->noCallsView()->isHidden());
    EXPECT_TRUE(screen->noSearchCallsView()->isHidden());
    for (int row = 0; row < names + phones; ++row) {
        ui::TableViewCell* cell = screen->tableview()->cellForRow(ui::IndexPath{0, row});
        ASSERT_TRUE(cell) << row;
        const bool nameRow = row < names;
        const QList<ui::TextRun> runs =
            nameRow ? cell->textLabel()->runs() : cell->detailTextLabel()->runs();
        ASSERT_FALSE(runs.isEmpty()) << row;
        EXPECT_EQ(runs.front().color, QColor(Qt::red));
        if (!nameRow) {
            // The red run on a number row starts at that number's first "6" and covers just that
            // digit.
            EXPECT_EQ(runs.front().start, cell->detailTextLabel()->text().indexOf('6'));
            EXPECT_EQ(runs.front().length, 1);
        }
    }
    // 马六 by the "m" of his pinyin; then the numbers holding a "6" of those not yet listed.
    EXPECT_EQ(rows(),
              (QStringList{"马 六 maliu|" + kMa, "王 五|" + kWang, kNameless + '|' + kNameless}));

    // The input is now "60000000", which matches nothing. Only the no-search view shows, so an
    // empty search is told apart from an empty history.
    type("0000000");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(screen->noSearchCallsView()->isVisible());
    EXPECT_TRUE(screen->noCallsView()->isHidden());
}

// Holding "0" turns it into "+" a second after the touch-down, and "86" then gets its blank.
TEST_F(RecentsTest, HoldingZeroOrStarReplacesTheLastCharacter) {
    openHome();
    showPad();
    // Each pair is a held key and the text expected after typing "86". A held "0" gives "+86 "
    // with a blank after the code, and a held "*" gives ",86" with no blank.
    for (const auto& [key, replaced] : {std::pair{"0", "+86 "}, std::pair{"*", ",86"}}) {
        screen->inputClear();
        ui::Button* button = screen->keyboard()->keyFor(key);
        QTest::mousePress(button, Qt::LeftButton, {}, centreOf(button));
        EXPECT_EQ(screen->inputStr(), key);
        // At 900 ms the key is still itself, and the release comes exactly 1000 ms after the
        // touch-down.
        harness.advance(900);
        EXPECT_EQ(screen->inputStr(), key);
        harness.advance(100);
        QTest::mouseRelease(button, Qt::LeftButton, {}, centreOf(button));
        type("86");
        EXPECT_EQ(screen->inputStr(), replaced);
        // Digits typed after the replaced prefix are simply appended, with no further blank.
        type("1");
        EXPECT_EQ(screen->inputStr(), QString(replaced) + "1");
    }
}

struct DeleteCase {
    const char* end; // "release", "cancel" or "" (held on)
    int endAtMs;
    QList<QPair<int, int>> lengthAt; // ms after the touch-down, digits left
};

// This lets gtest print a parameter by how it ends.
void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << (*c.end ? c.end : "held");
}

class RecentsDeleteTest : public RecentsTest, public ::testing::WithParamInterface<DeleteCase> {};

// The end is fired just before the first checkpoint at or past endAtMs. In the release case:
// advance 400 and eight digits are left; advance 100, release at 500, advance 0, still eight;
// advance 1000, still eight, so no repeat follows the release.
TEST_P(RecentsDeleteTest, TheDeleteKeyRepeatsUntilReleasedOrCancelled) {
    const DeleteCase& c = GetParam();
    openHome();
    showPad();
    type(kZhang);
    ui::Button* key = screen->keyboardBar()->deleteButton();
    key->touchesBegan(QPointF(10, 10));
    // The analytics event is logged on touch-down, before any repeat.
    EXPECT_TRUE(harness.analytics().events().contains("event Dial/delNum"));
    int at = 0;
    for (const auto& [ms, left] : c.lengthAt) {
        if (*c.end && at < c.endAtMs && ms >= c.endAtMs) {
            harness.advance(c.endAtMs - at);
            at = c.endAtMs;
            if (QString(c.end) == "release")
                key->touchesEnded(QPointF(10, 10));
            else
                key->touchesCancelled();
        }
        harness.advance(ms - at);
        at = ms;
        EXPECT_EQ(screen->inputStr(), kZhang.left(left)) << ms;
    }
    // Ended early, the list searches the digits that are left; held on, the number empties and the
    // title goes blank.
    if (*c.end) {
        EXPECT_EQ(screen->searchByPhone(), QList<int>{1}) << "searched for what is left";
    } else {
        EXPECT_EQ(screen->titleLabel()->text(), "");
    }
}

// Held, the count falls to seven at 600 ms, six at 800 ms and nothing by 1000 ms. Released or
// cancelled at 500 ms, it stays at eight.
INSTANTIATE_TEST_SUITE_P(
    Timelines, RecentsDeleteTest,
    ::testing::Values(DeleteCase{"", 0, {{0, 10}, {600, 7}, {800, 6}, {1000, 0}, {1400, 0}}},
                      DeleteCase{"release", 500, {{400, 8}, {500, 8}, {1500, 8}}},
                      DeleteCase{"cancel", 500, {{400, 8}, {500, 8}, {1500, 8}}}),
    [](const auto& info) { return *info.param.end ? std::string(info.param.end) : "held"; });

// A delete with no input changes only the title, which returns to the recents heading. After one
// digit is typed and deleted, the title's font is back at the 19-point system size.
TEST_F(RecentsTest, DeleteWithoutANumberOnlyRestoresTheTitle) {
    openHome();
    showPad();
    screen->keyboardBar()->deleteButton()->sendTap();
    EXPECT_EQ(screen->inputStr(), "");
    EXPECT_EQ(screen->titleLabel()->text(), "最近通话");
    EXPECT_FALSE(screen->clearBtn()->isVisible());
    type("5");
    screen->keyboardBar()->deleteButton()->sendTap();
    EXPECT_EQ(screen->inputStr(), "");
    EXPECT_FALSE(screen->clearBtn()->isVisible());
    EXPECT_EQ(screen->titleLabel()->font().pointSizeF(), ui::systemFont(19).pointSizeF());
}

// A number with no owner shows as its own name.
struct DialCase {
    QString typed;
    QString name;
};

void PrintTo(const DialCase& c, std::ostream* out) {
    *out << c.typed.toStdString();
}

class RecentsDialTest : public RecentsTest, public ::testing::WithParamInterface<DialCase> {};

// The first tap on the dial key, with empty input, must present no call screen. The second hands
// the engine exactly the typed number and stamps the record with the harness clock's current time.
TEST_P(RecentsDialTest, TheDialKeyCallsTheTypedNumberWithItsOwnersName) {
    const DialCase& c = GetParam();
    openHome();
    showPad();
    tap(screen->keyboardBar()->dialButton());
    EXPECT_EQ(callScreen(), nullptr) << "nothing without a number";
    type(c.typed);
    tap(screen->keyboardBar()->dialButton());
    CallViewController* call = callScreen();
    ASSERT_TRUE(call);
    EXPECT_EQ(engineCalls(), QStringList{c.typed});
    EXPECT_EQ(call->infoView()->number(), c.name);
    EXPECT_EQ(call->record().address, c.typed);
    EXPECT_EQ(call->record().date, quint64(harness.clock().nowMs()));
    EXPECT_TRUE(harness.analytics().events().contains("event Dial/dial"));
}

INSTANTIATE_TEST_SUITE_P(Owners, RecentsDialTest,
                         ::testing::Values(DialCase{kWang, "王 五"},
                                           DialCase{kStranger, kStranger}),
                         [](const auto& info) { return "n" + info.param.typed.toStdString(); });

// A finger on the real widgets, from the home bar to a finished call.
TEST_F(RecentsTest, ClickThroughFromTheHomeBarToACallAndBack) {
    storeCalls({kWang});
    openHome();
    // The home bar's recents button raises the pad by itself; 400 ms covers the rise timed in the
    // first test.
    tap(homeBar->latestCallButton());
    harness.advance(400);
    ASSERT_TRUE(screen->keyboard());
    EXPECT_EQ(screen->keyboard()->frame(), kPadUp);

    for (const char* key : {"1", "3", "8"})
        tap(screen->keyboard()->keyFor(key));
    EXPECT_EQ(screen->inputStr(), "138");
    EXPECT_FALSE(rows().isEmpty());
    EXPECT_TRUE(rows().first().endsWith(kZhang)) << rows().join(", ").toStdString();

    ui::Button* del = screen->keyboardBar()->deleteButton();
    // A 300 ms press of the delete key removes two of the three digits, leaving "1".
    QTest::mousePress(del, Qt::LeftButton, {}, centreOf(del));
    harness.advance(300);
    QTest::mouseRelease(del, Qt::LeftButton, {}, centreOf(del));
    EXPECT_EQ(screen->inputStr(), "1");

    for (const QChar key : kStranger.mid(1))
        tap(screen->keyboard()->keyFor(QString(key)));
    tap(screen->keyboard()->keyFor("0"));
    // "1" + "2166668888" + "0": a number of nobody's.
    const QString typed = "1" + kStranger.mid(1) + "0";
    EXPECT_EQ(screen->inputStr(), typed);
    tap(screen->keyboardBar()->dialButton());
    // A QPointer is used so the check after the call ends can see that the controller was deleted.
    QPointer<CallViewController> call = callScreen();
    ASSERT_TRUE(call);
    harness.advance(300);
    EXPECT_EQ(engineCalls(), QStringList{typed});
    EXPECT_EQ(platform::AudioSession::shared().routeOverride(),
              platform::AudioSession::RouteOverride::None)
        << "the pad's tones leave the call on the earpiece";

    // Two VoIP events drive the call to its end: the one in answered, then event 3 with info 0 two
    // seconds later. Another 3200 ms plus a settle lets the screen close.
    QVariantMap answered{{"KVoIPEvent", 5}};
    harness.notifications().post("VoIPEventNotification", {}, answered);
    harness.advance(2000);
    harness.notifications().post("VoIPEventNotification", {},
                                 {{"KVoIPEvent", 3}, {"KVoIPEventInfo", 0}});
    harness.advance(3200);
    harness.settle();
    // Objects freed with deleteLater die only when deferred deletes are processed, and only then
    // does the QPointer read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(call) << "the call screen is gone";
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(screen->inputStr(), "");
    EXPECT_EQ(screen->titleLabel()->text(), "最近通话");
    // The new call heads the list as the bare number, with the earlier stored call second.
    EXPECT_EQ(rows().first(), typed);
    EXPECT_EQ(rows().value(1), "王 五");
}
