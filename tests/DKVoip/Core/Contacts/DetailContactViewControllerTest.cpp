// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Contacts/DetailContactViewController.h"

#include "ContactsFixture.h"
#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "support/ui/Touch.h"

namespace {

// Milliseconds since the epoch for hour:00 local time on the given March day. It shares the
// calendar of the fixture's clock, which is set to the 10th at 15:00.
qint64 at(int day, int hour) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toMSecsSinceEpoch();
}

// Builds a stored call record; duration defaults to 0.
ZLCall call(const QString& address, qint64 dateMs, quint32 duration = 0) {
    ZLCall c;
    c.address = address;
    c.date = quint64(dateMs);
    c.duration = duration;
    return c;
}

class DetailTest : public ContactsFixture {
protected:
    // The screen is pushed above a placeholder root, so it sits second in the navigation stack.
    // The position defaults to a null string.
    DetailContactViewController* show(const ZLContact& contact, const QString& position = {}) {
        auto screen = std::make_unique<DetailContactViewController>();
        screen->setDetailContact(contact);
        screen->setPosition(position);
        DetailContactViewController* shown = screen.get();
        auto nav =
            std::make_unique<BaseNavigationController>(std::make_unique<ui::ViewController>());
        nav->push(std::move(screen), false);
        harness.window().setRootViewController(std::move(nav));
        harness.settle();
        return shown;
    }
    // Looks up the model's contact by record ID; an unknown ID yields a default ZLContact.
    ZLContact contact(int id) const { return model->contactDic().value(id); }
};

TEST_F(DetailTest, HeaderGrowsWithTheNumbers) {
    makeModel(somePeople());
    const struct {
        int id;
        double header;
    } cases[] = {{4, 140}, {2, 195}, {1, 250}};
    for (const auto& c : cases) {
        DetailContactViewController* detail = show(contact(c.id));
        EXPECT_EQ(detail->headerView()->frame().height(), c.header) << c.id;
        EXPECT_EQ(detail->recordLabel()->frame().y(), c.header - 30) << c.id;
        // The number table starts at y 90 and fills the header down to 140 − 90 = 50 above its
        // bottom. The record label sits 30 above that bottom.
        EXPECT_EQ(detail->contactTableView()->frame(), QRectF(0, 90, 320, c.header - 140)) << c.id;
    }
}

TEST_F(DetailTest, HistoryGroupsRunsOfOneDayNewestFirst) {
    makeModel(somePeople());
    // Stored in this order; the 9th at 12:00 comes after a clock set back.
    store->addCall(call("13800138000", at(9, 10), 65));
    store->addCall(call("13900139000", at(10, 9)));
    store->addCall(call("13800138000", at(10, 11)));
    store->addCall(call("13800138000", at(9, 12)));
    // 13611112222 belongs to 王五, so this call is left out of 张三's history.
    store->addCall(call("13611112222", at(10, 13))); // someone else's
    DetailContactViewController* detail = show(contact(1));
    QList<int> sizes;
    for (const QList<ZLCall>& day : detail->zlCallsArr())
        sizes << int(day.size());
    EXPECT_EQ(sizes, QList<int>({1, 2, 1}));
    EXPECT_EQ(detail->zlCallsArr()[1][0].date, quint64(at(10, 11)));
    // Two numbers: each row says which one was called.
    EXPECT_EQ(rowTexts(detail->detailTableView()),
              QStringList({"12:00|13800138000", "11:00|13800138000", "9:00|13900139000",
                           "10:00|13800138000"}));
}

TEST_F(DetailTest, OneNumberLeavesTheAddressOut) {
    makeModel(somePeople());
    store->addCall(call("13611112222", at(10, 9)));
    DetailContactViewController* detail = show(contact(2));
    // With a single number, each history row shows only the time.
    EXPECT_EQ(rowTexts(detail->detailTableView()), QStringList({"9:00"}));
    EXPECT_EQ(rowTexts(detail->contactTableView()), QStringList({"13611112222"}));
}

TEST_F(DetailTest, ADeletedContactLosesItsNumbersAndKeepsItsName) {
    makeModel(somePeople());
    DetailContactViewController* detail = show(contact(1), "1");
    QList<platform::Person> people = somePeople();
    // Removing 张三 and rebuilding refreshes a screen opened with a position: its numbers go, the
    // header falls back to 140, and the name stays.
    people.removeFirst();
    rebuildWith(people);
    harness.settle();
    EXPECT_TRUE(rowTexts(detail->contactTableView()).isEmpty());
    EXPECT_EQ(detail->headerView()->frame().height(), 140);
    EXPECT_EQ(detail->nameLabel()->text(), "张 三");
}

TEST_F(DetailTest, WithoutPositionTheNumbersStayThoseHandedOver) {
    makeModel(somePeople());
    DetailContactViewController* detail = show(contact(1));
    QList<platform::Person> people = somePeople();
    people.removeFirst();
    rebuildWith(people);
    // Opened without a position, the screen keeps the numbers it was handed even after the contact
    // is gone.
    EXPECT_EQ(rowTexts(detail->contactTableView()), QStringList({"13800138000", "13900139000"}));
}

TEST_F(DetailTest, TappingANumberOpensTheCallScreenWithTheName) {
    makeModel(somePeople());
    DetailContactViewController* detail = show(contact(1), "1");
    // Adding 789 ms checks that the record's date is cut to whole seconds: tappedAt / 1000 * 1000.
    harness.clock().setNowMs(harness.clock().nowMs() + 789); // the fraction is dropped
    const qint64 tappedAt = harness.clock().nowMs();
    // Row 1 is the second number, 13900139000. It goes to the engine as the "call" command and
    // into the record's address.
    detail->contactTableView()->tapRow({0, 1});
    harness.settle();
    auto* call = qobject_cast<CallViewController*>(detail->presentedViewController());
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->infoView()->number(), "张 三");
    EXPECT_EQ(call->record().address, "13900139000");
    EXPECT_EQ(call->record().date, quint64(tappedAt / 1000 * 1000));
    ASSERT_FALSE(engine.commands().isEmpty());
    EXPECT_EQ(engine.commands().first().name, "call");
    EXPECT_EQ(engine.commands().first().argument, "13900139000");
    EXPECT_TRUE(harness.analytics().events().contains("event contactsDetail/dialContactsdetail"));
}

// A person without a name is shown, and called, by the number.
TEST_F(DetailTest, ANamelessPersonShowsAndCallsByTheNumber) {
    makeModel(somePeople());
    const ZLContact nameless = contact(3);
    ASSERT_EQ(nameless.phoneArray.size(), 1);
    const QString number = nameless.phoneArray.first();
    DetailContactViewController* detail = show(nameless, "3");
    // With no name, the label shows the contact's first stored number, and the call screen uses
    // the same number.
    EXPECT_EQ(detail->nameLabel()->text(), number);
    detail->contactTableView()->tapRow({0, 0});
    harness.settle();
    auto* call = qobject_cast<CallViewController*>(detail->presentedViewController());
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->infoView()->number(), number);
}

TEST_F(DetailTest, AnEmptyNumberOpensNothing) {
    makeModel({person(1, "张", "三", {"", "13800138000"})});
    DetailContactViewController* detail = show(contact(1), "1");
    // Row 0 holds the empty number. Tapping it presents nothing and sends no engine command.
    detail->contactTableView()->tapRow({0, 0});
    harness.settle();
    EXPECT_EQ(detail->presentedViewController(), nullptr);
    EXPECT_TRUE(engine.commands().isEmpty());
}

TEST_F(DetailTest, ALongNameShrinksThenTruncatesAsPlainText) {
    // Forty copies of one character, followed by markup and a control character.
    makeModel({person(1, QString(40, QChar(0x5F20)), "<b>x</b>\u0007", {"13800138000"})});
    DetailContactViewController* detail = show(contact(1), "1");
    const ui::Label* name = detail->nameLabel();
    // The label shrinks its font to fit but not below 12, then truncates with an ellipsis.
    EXPECT_GE(name->displayedFont().pixelSize(), 12); // fonts are sized in points as pixels
    EXPECT_TRUE(name->displayedText().endsWith(QChar(0x2026)))
        << name->displayedText().toStdString();
    // The full text keeps the markup and control character literally, so it is not treated as rich
    // text.
    EXPECT_TRUE(name->text().endsWith("<b>x</b>\u0007"));
}

} // namespace
