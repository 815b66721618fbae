// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/VoIPTools/VoIPEventHandler.h"

#include "Platform/Foundation/Shared.h"
#include "support/NotificationSpy.h"
#include "support/session/RecordingVoIPEngine.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Event = std::function<void(VoIPDelegate&)>;

// Members are built in declaration order. engine_ and center_ are therefore installed as the
// shared engine and notification center before handler_ is constructed. spy_ is built last, so it
// records only VoIPEventNotification posts made from then on.
class VoIPEventHandlerTest : public ::testing::Test {
protected:
    RecordingVoIPEngine engine_;
    platform::ScopedShared<VoIPEngine> scope_{engine_};
    platform::NotificationCenter center_;
    platform::ScopedShared<platform::NotificationCenter> centerScope_{center_};
    VoIPEventHandler handler_;
    NotificationSpy spy_{"VoIPEventNotification"};
};

TEST_F(VoIPEventHandlerTest, EachEventPostsItsCodeAndDetailAtOnceOnTheMainThread) {
    // Constructing handler_ alone is expected to make it the engine's delegate; nothing here
    // registers it.
    EXPECT_EQ(engine_.delegate.load(), &handler_);
    struct Case {
        Event event;
        QVariantMap userInfo;
    };
    // Each delegate callback maps to a KVoIPEvent code from 0 to 6, and a callback with an
    // argument adds it under KVoIPEventInfo. For onCallIn, a null QString leaves that key out,
    // while an empty string still adds it.
    const Case cases[] = {
        {[](VoIPDelegate& d) { d.onLoginOK(); }, {{"KVoIPEvent", 0}}},
        {[](VoIPDelegate& d) { d.onLoginError(403); },
         {{"KVoIPEvent", 1}, {"KVoIPEventInfo", 403}}},
        {[](VoIPDelegate& d) { d.onKicked(); }, {{"KVoIPEvent", 2}}},
        {[](VoIPDelegate& d) { d.onCallEnd(0); }, {{"KVoIPEvent", 3}, {"KVoIPEventInfo", 0}}},
        {[](VoIPDelegate& d) { d.onCallIn("13800138000"); },
         {{"KVoIPEvent", 4}, {"KVoIPEventInfo", "13800138000"}}},
        {[](VoIPDelegate& d) { d.onCallIn(QString()); }, {{"KVoIPEvent", 4}}},
        {[](VoIPDelegate& d) { d.onCallIn(""); }, {{"KVoIPEvent", 4}, {"KVoIPEventInfo", ""}}},
        {[](VoIPDelegate& d) { d.onCallOK(); }, {{"KVoIPEvent", 5}}},
        {[](VoIPDelegate& d) { d.onCallRing(); }, {{"KVoIPEvent", 6}}},
    };
    int expected = 0;
    for (const Case& c : cases) {
        c.event(handler_);
        // ASSERT rather than EXPECT, so a missing notification stops the loop before spy_.at reads
        // past the records. The count rising by one at each call shows the post happens
        // synchronously on the main thread.
        ASSERT_EQ(spy_.count(), ++expected); // delivered before the call returned
        const platform::Notification n = spy_.at(expected - 1).notification;
        EXPECT_EQ(n.userInfo, c.userInfo);
        // Posted with no sender object.
        EXPECT_TRUE(n.object.isNull());
    }
}

TEST_F(VoIPEventHandlerTest, EventsFromAnEngineThreadArriveLaterOnMainInOrder) {
    std::thread engineThread([this] {
        handler_.onCallRing();
        handler_.onCallOK();
        handler_.onCallEnd(17);
    });
    engineThread.join();
    // The count is still 0 after join, so calls made on another thread are queued for the main
    // thread rather than delivered while the engine thread waits.
    EXPECT_EQ(spy_.count(), 0); // the engine's thread did not wait for the observers
    ASSERT_TRUE(spy_.waitForCount(3));
    QList<int> codes;
    for (const NotificationSpy::Record& r : spy_.records()) {
        codes << r.notification.userInfo.value("KVoIPEvent").toInt();
        EXPECT_EQ(r.thread, QCoreApplication::instance()->thread());
    }
    // Queued delivery keeps the calling order: ring 6, OK 5, end 3.
    EXPECT_EQ(codes, (QList<int>{6, 5, 3}));
    EXPECT_EQ(spy_.at(2).notification.userInfo.value("KVoIPEventInfo").toInt(), 17);
}

// Two threads ask for the shared handler at once. Both must get the same object, and the engine
// must have received setVoipDelegate exactly once.
TEST(VoIPEventHandlerShared, TwoThreadsGetOneInstanceThatIsTheEnginesDelegate) {
    RecordingVoIPEngine engine;
    platform::ScopedShared<VoIPEngine> scope(engine);
    VoIPEventHandler* seen[2] = {};
    std::thread a([&] { seen[0] = &VoIPEventHandler::sharedInstance(); });
    std::thread b([&] { seen[1] = &VoIPEventHandler::sharedInstance(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(engine.delegate.load(), seen[0]);
    EXPECT_EQ(engine.commands(), QStringList{"setVoipDelegate"});
}

} // namespace
