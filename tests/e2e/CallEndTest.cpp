// SPDX-License-Identifier: GPL-3.0-or-later
// How calls end: the far end's release reasons become the call screen's alert or nothing, the
// user's hang-up gives the card (BYE when answered, CANCEL while ringing); and an answered call
// leaves its record in the history file, first in the recents tab and under today in the
// callee's contact detail.
#include "E2ETest.h"

#include "DKVoip/Core/Contacts/ContactViewController.h"
#include "DKVoip/Core/Contacts/DetailContactViewController.h"
#include "DKVoip/Core/Recents/LatestCallViewController.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "e2e/support/WaitFor.h"

#include <QElapsedTimer>
#include <QJsonArray>

class CallEnd : public E2ETest {};

TEST_F(CallEnd, ReleaseReasonsAndHangUpsEndTheCallScreenAsTheUserExpects) {
    ASSERT_TRUE(loggedIn());
    struct Case {
        const char* what;
        const char* number;
        const char* hangUpWhen; // null: the far end ends it; "ringing" or "talking"
        const char* alert;      // null: none
        bool card;
        const char* serverState;
        const char* endedBy;
    };
    const Case cases[] = {
        {"busy, reason 530", "13900000003", nullptr, "抱歉，您呼叫的用户忙，请稍后再试！", false,
         "rejected", nullptr},
        {"far-end BYE, reason 533", "13900000004", nullptr, nullptr, false, "ended", "server"},
        {"user hangs up while talking", "13900000001", "talking", nullptr, true, "ended", "client"},
        {"user hangs up while ringing, 487 with 769", "13900000005", "ringing", "抱歉，呼叫超时！",
         false, "cancelled", "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int cancels = requests("CANCEL"), byes = requests("BYE");
        ASSERT_STEP(user->dial(c.number));
        if (c.hangUpWhen == QStringLiteral("talking")) {
            ASSERT_STEP(user->waitTalking());
            runEventsFor(1000);
            ASSERT_STEP(user->hangUp());
        } else if (c.hangUpWhen == QStringLiteral("ringing")) {
            ASSERT_TRUE(waitFor(
                [&] { return lastCall().value("state").toString() == QStringLiteral("ringing"); },
                10000));
            runEventsFor(500); // the 180 is back at the dialer
            ASSERT_STEP(user->hangUp());
        }
        const Ending seen = followToTheEnd();
        EXPECT_TRUE(seen.closed);
        EXPECT_EQ(seen.alerts, c.alert ? QStringList{QString::fromUtf8(c.alert)} : QStringList());
        EXPECT_EQ(seen.card, c.card);
        const QJsonObject call = lastCall();
        EXPECT_EQ(call.value("state").toString(), QString::fromLatin1(c.serverState));
        if (c.endedBy)
            EXPECT_EQ(call.value("ended_by").toString(), QString::fromLatin1(c.endedBy));
        EXPECT_EQ(requests("CANCEL") - cancels, c.hangUpWhen == QStringLiteral("ringing") ? 1 : 0);
        // BYE and CANCEL from the dialer, as the server received them.
        EXPECT_EQ(requests("BYE") - byes, c.endedBy == QStringLiteral("client") ? 1 : 0);
    }
}

TEST_F(CallEnd, AnAnsweredCallIsRecordedAndShownInRecentsAndTheContactDetail) {
    ASSERT_TRUE(loggedIn());
    const QString callee = QStringLiteral("13900000001");
    ASSERT_STEP(user->dial(callee));
    ASSERT_STEP(user->waitTalking());
    QElapsedTimer talking;
    talking.start();
    runEventsFor(3000);
    ASSERT_STEP(user->hangUp());
    ASSERT_STEP(user->waitCallScreenGone());
    // A slow hang-up makes the call longer: at most the time from talking to the screen gone.
    const auto talkedAtMost = quint32(talking.elapsed() / 1000 + 1);

    const QList<ZLCall> calls = storedCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().address, callee);
    EXPECT_GE(calls.first().duration, 2u);
    EXPECT_LE(calls.first().duration, talkedAtMost);
    EXPECT_EQ(calls.first().flags, 5u);

    const LatestCallViewController* recents = user->recents();
    ASSERT_NE(recents, nullptr);
    ASSERT_FALSE(recents->dataArray().isEmpty());
    EXPECT_EQ(recents->dataArray().first().value(0).address, callee);

    ASSERT_STEP(user->showTab(DialerUser::Tab::Contacts));
    auto* contacts = qobject_cast<ContactViewController*>(user->frontScreen());
    ASSERT_NE(contacts, nullptr);
    const ZLContact owner = ContactManager::sharedContactManager().contactPhoneDic().value(callee);
    ASSERT_FALSE(owner.name.isEmpty());
    ASSERT_STEP(user->tapRow(contacts->contactTableView(), owner.name));
    auto* detail = qobject_cast<DetailContactViewController*>(user->frontScreen());
    ASSERT_NE(detail, nullptr);
    ASSERT_FALSE(detail->zlCallsArr().isEmpty());
    const ZLCall shown = detail->zlCallsArr().first().value(0);
    EXPECT_EQ(shown.address, callee);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(qint64(shown.date)).date(), QDate::currentDate());
}
