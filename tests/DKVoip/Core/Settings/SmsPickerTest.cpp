// SPDX-License-Identifier: GPL-3.0-or-later
// The SMS invitation picker over the real address-book model: the row snapshot, single and all
// selection, the section index, and the composer's outcomes.
#include "SettingsFixture.h"

#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "DKVoip/Core/Settings/ContactPersonCell.h"
#include "DKVoip/Core/Settings/PhoneRateViewController.h"
#include "DKVoip/Core/Settings/SMSViewController.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "support/LogCapture.h"
#include "support/StubHttpServer.h"
#include "support/session/QueueWait.h"
#include "support/ui/Touch.h"

namespace {

// Wraps the SMS picker for these tests. openPicker shows a PhoneRateViewController as the root,
// pushes an SMSViewController over it without animation, then advances the clock 100 ms and
// settles so the picker's contact snapshot has run before rows are read. rowButton reaches a row's
// select button through its ContactPersonCell and gives null when that row has no cell. Tests seed
// the fake address book with setPeople before opening the picker and read the sender button's
// title as the selection count.
class SmsPicker : public SettingsFixture {
protected:
    // The picker pushed over a root screen, once its snapshot ran.
    SMSViewController* openPicker() {
        show(std::make_unique<PhoneRateViewController>());
        auto picker = std::make_unique<SMSViewController>();
        SMSViewController* raw = picker.get();
        nav()->push(std::move(picker), false);
        harness.advance(100);
        harness.settle();
        return raw;
    }
    static QString senderTitle(SMSViewController* picker) {
        return picker->senderButton()->currentTitle();
    }
    static ui::Button* rowButton(SMSViewController* picker, int section, int row) {
        auto* cell =
            qobject_cast<ContactPersonCell*>(picker->contactView()->cellForRow({section, row}));
        return cell ? cell->selectBtn() : nullptr;
    }
};

TEST_F(SmsPicker, OneRowPerNumberInLetterOrder) {
    setPeople({person(1, "Zoe", {"13900000001", "13900000002"}), person(2, "Amy", {}),
               person(3, "Bob", {"13900000003"})});
    SMSViewController* picker = openPicker();
    // Sections come from the first letters of people who have a number: Bob, then Zoe, giving
    // "BZ".
    EXPECT_EQ(picker->indexTitle(), "BZ");
    EXPECT_EQ(picker->contactsPhone(),
              (QList<QStringList>{{"13900000003"}, {"13900000001", "13900000002"}}));
    EXPECT_EQ(rowTexts(picker->contactView()).size(), 3); // Amy has no number: no row
    EXPECT_EQ(picker->sectionIndexTitles(picker->contactView()), (QStringList{"B", "Z"}));
}

TEST_F(SmsPicker, EmptyBookGivesNoRows) {
    SMSViewController* picker = openPicker();
    EXPECT_EQ(picker->contactView()->numberOfSections(), 0);
    // With nothing selected, the sender title carries no count.
    EXPECT_EQ(senderTitle(picker), "短信邀请");
}

TEST_F(SmsPicker, TogglingRowsCountsNumbersAndEqualNumbersToggleOff) {
    setPeople({person(1, "Ann", {"13900000001"}), person(2, "Ada", {"13900000001"}),
               person(3, "Al", {"13900000003"})});
    SMSViewController* picker = openPicker();
    ASSERT_EQ(picker->contactView()->numberOfRows(0), 3);
    // Tapping a row and tapping its select button both toggle it; the title counts the selected
    // numbers.
    picker->contactView()->tapRow({0, 0});
    EXPECT_EQ(senderTitle(picker), "短信邀请(1)");
    tap(rowButton(picker, 0, 2));
    EXPECT_EQ(senderTitle(picker), "短信邀请(2)");
    EXPECT_TRUE(rowButton(picker, 0, 2)->isSelected());
    // The second row holds the same number: its tap removes it.
    picker->contactView()->tapRow({0, 1});
    EXPECT_EQ(picker->selectArray(), QStringList{"13900000003"});
    tap(rowButton(picker, 0, 2));
    EXPECT_EQ(senderTitle(picker), "短信邀请");
}

TEST_F(SmsPicker, AllSelectCountsRowsNeverDrawnAndUndoes) {
    QList<platform::Person> people;
    // 120 people whose first letters cycle A to Z, each with a distinct number: 139 and the index
    // padded to 8 digits, so i = 5 gives 13900000005.
    for (int i = 0; i < 120; ++i)
        people << person(i + 1, QString(QChar('A' + i % 26)) + "name",
                         {QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))});
    setPeople(people);
    SMSViewController* picker = openPicker();
    ASSERT_TRUE(tapButtonTitled("全选"));
    // Select-all counts all 120 numbers, though only the rows on screen have cells.
    EXPECT_EQ(picker->selectArray().size(), 120);
    EXPECT_EQ(senderTitle(picker), "短信邀请(120)");
    EXPECT_EQ(picker->allSelectButton()->currentTitle(), "取消全选");
    EXPECT_TRUE(rowButton(picker, 0, 0)->isSelected());
    picker->contactView()->tapRow({0, 0});
    EXPECT_EQ(senderTitle(picker), "短信邀请(119)");
    // After deselecting one row, Selectflag stays set and the button still offers undo, which then
    // clears every selection.
    EXPECT_TRUE(picker->Selectflag());
    ASSERT_TRUE(tapButtonTitled("取消全选"));
    EXPECT_TRUE(picker->selectArray().isEmpty());
    EXPECT_EQ(senderTitle(picker), "短信邀请");
    EXPECT_FALSE(rowButton(picker, 0, 1)->isSelected());
    EXPECT_EQ(picker->allSelectButton()->currentTitle(), "全选");
}

TEST_F(SmsPicker, IndexLetterShowsForThreeSecondsAndScrolls) {
    QList<platform::Person> people;
    for (int i = 0; i < 26; ++i)
        people << person(i + 1, QString(QChar('A' + i)) + "x",
                         {QStringLiteral("1390000%1").arg(i)});
    setPeople(people);
    SMSViewController* picker = openPicker();
    // Choosing an index title returns its section and shows the letter in indexLabel: still
    // visible at 2.9 s, hidden by 3.1 s.
    EXPECT_EQ(picker->sectionForSectionIndexTitle(picker->contactView(), "M", 12), 12);
    EXPECT_TRUE(picker->indexLabel()->isVisible());
    EXPECT_EQ(picker->indexLabel()->text(), "M");
    harness.advance(2900);
    EXPECT_TRUE(picker->indexLabel()->isVisible());
    harness.advance(200);
    EXPECT_FALSE(picker->indexLabel()->isVisible());
}

TEST_F(SmsPicker, ComposerOutcomesCreditOnlyASentMessageAndAlwaysClose) {
    StubHttpServer stub;
    ASSERT_TRUE(stub.start());
    stub.setReply("POST", "/qe-beacon/voip/presentCharge.do",
                  StubReply::with(200, R"({"resultCode":0,"resultMessage":{"shareSMSFriends":1}})",
                                  "application/json"));
    NetTestEnvironment env(
        {}, {{"HTTPRequest.rewardBase", stub.url("/").toString().chopped(1)},
             {"HTTPRequest.ZLChannelURL", QVariantMap{{"ios_share_sms_friends", "k"}}},
             {"AppDelegate.shortLinkBase", "http://short.test"}});
    UConfig::setPNumber("13900000007");
    setPeople({person(1, "Ann", {"13900000001"})});
    const struct {
        ui::MessageComposer::Result result;
        int credits;
    } cases[] = {{ui::MessageComposer::Result::Cancelled, 0},
                 {ui::MessageComposer::Result::Failed, 0},
                 {ui::MessageComposer::Result::Sent, 1}};
    int credits = 0;
    // Each outcome gets a freshly opened picker; the credit endpoint's hit count grows only for
    // Sent.
    for (const auto& c : cases) {
        harness.messageComposer().result = c.result;
        SMSViewController* picker = openPicker();
        picker->contactView()->tapRow({0, 0});
        // Held by QPointer because the button may be deleted once the picker closes.
        QPointer<ui::Button> allSelect = picker->allSelectButton();
        ASSERT_TRUE(tapButtonTitled("短信邀请(1)"));
        EXPECT_EQ(harness.messageComposer().recipients, QStringList{"13900000001"});
        EXPECT_EQ(
            harness.messageComposer().body,
            "【ZOdu】亲，我在ZOdu送了你60分钟通话时长，国际/国内漫游全免费，手机座机随便打哦，"
            "下载应用填手机号就能用，http://short.test/zl 打电话，不花钱！");
        harness.settle();
        // Whatever the outcome, the picker has closed, leaving only the root screen on the stack.
        EXPECT_TRUE(allSelect.isNull() || !allSelect->isVisible());
        EXPECT_EQ(nav()->viewControllers().size(), 1);
        credits += c.credits;
        EXPECT_TRUE(waitForQueueIdle(env.net()));
        EXPECT_EQ(stub.hits("/qe-beacon/voip/presentCharge.do"), credits);
    }
}

TEST_F(SmsPicker, TheDesktopComposerSaysTheDeviceCannotTextAndThePickerStays) {
    ui::DesktopMessageComposer desktop;
    const platform::ScopedShared<ui::MessageComposer> scope(desktop);
    setPeople({person(1, "Ann", {"13900000001"})});
    SMSViewController* picker = openPicker();
    picker->contactView()->tapRow({0, 0});
    ASSERT_TRUE(tapButtonTitled("短信邀请(1)"));
    // The alert has an empty title, hence the leading '|'.
    EXPECT_EQ(topAlertText(), "|设备不支持短信功能|确定");
    ASSERT_TRUE(tapAlertButton("确定"));
    harness.advance(1000);
    harness.settle();
    // After the alert, the picker stays on top and keeps its selection.
    EXPECT_EQ(top(), picker);
    EXPECT_EQ(picker->selectArray(), QStringList{"13900000001"});
    // No composer at all: the button does nothing.
    harness.messageComposer().available = false;
    // The harness composer, marked unavailable, replaces the desktop one for the rest of the test;
    // the tap shows no alert and presents nothing.
    const platform::ScopedShared<ui::MessageComposer> none(harness.messageComposer());
    ASSERT_TRUE(tapButtonTitled("短信邀请(1)"));
    EXPECT_EQ(topAlertText(), "");
    EXPECT_EQ(harness.messageComposer().presented, 0);
}

} // namespace
