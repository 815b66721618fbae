// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Shared.h"
#include "support/NotificationSpy.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using platform::Notification;
using platform::NotificationCenter;

// Two observers of "A" run in the order they were added, one with an owner and one with a null
// owner; the observer of "B" is not counted for "A", so observerCount("A") is 2, not 3.
TEST(NotificationCenter, DeliversInRegistrationOrderWithObjectAndUserInfo) {
    NotificationCenter center;
    QStringList calls;
    QObject owner;
    center.addObserver("A", &owner, [&](const Notification& n) {
        calls << "first:" + n.object.toString() + ":" + n.userInfo.value("KVoIPEvent").toString();
    });
    center.addObserver("B", &owner, [&](const Notification&) { calls << "other name"; });
    center.addObserver("A", nullptr, [&](const Notification&) { calls << "second"; });
    EXPECT_EQ(center.observerCount("A"), 2);

    // The object and userInfo given to post reach every observer unchanged, so the first lambda
    // builds "first:obj:3" from the object "obj" and the KVoIPEvent value 3.
    center.post("A", "obj", {{"KVoIPEvent", 3}});
    EXPECT_EQ(calls, (QStringList{"first:obj:3", "second"}));

    calls.clear();
    // Removing by owner and name drops only the owner's "A" observer; the null-owner one stays,
    // and the owner's "B" observer still runs on the post of "B".
    center.removeObserver(&owner, "A");
    center.post("A");
    center.post("B");
    EXPECT_EQ(calls, (QStringList{"second", "other name"}));
    // Removing by owner alone drops every remaining observer of that owner, here the one on "B".
    center.removeObserver(&owner);
    EXPECT_EQ(center.observerCount("B"), 0);
}

TEST(NotificationCenter, ChangesDuringADelivery) {
    NotificationCenter center;
    QStringList calls;
    // Stays 0 until the second observer is added below; the first lambda captures it by reference,
    // so at post time it already holds the second observer's token.
    NotificationCenter::Token second = 0;
    center.addObserver("N", nullptr, [&](const Notification&) {
        calls << "first";
        center.removeObserver(second); // removed: not called afterwards in this post
        center.addObserver("N", nullptr, [&](const Notification&) { calls << "added"; });
        center.post("Inner"); // no lock held: posting from an observer works
    });
    second = center.addObserver("N", nullptr, [&](const Notification&) { calls << "second"; });
    center.addObserver("Inner", nullptr, [&](const Notification&) { calls << "inner"; });

    // Trace: "first" runs, removes "second" so this post skips it, adds an observer this post does
    // not reach, and posts "Inner", which is delivered at once, giving "first", "inner".
    center.post("N");
    EXPECT_EQ(calls, (QStringList{"first", "inner"})); // the added one waits for the next post
    calls.clear();
    center.post("Inner");
    EXPECT_EQ(calls, QStringList{"inner"});
    // "N" now holds the first observer and the one it added during the post; the removed "second"
    // stays gone.
    EXPECT_EQ(center.observerCount("N"), 2);
}

// Once an owner is destroyed, its observer is neither called nor counted.
TEST(NotificationCenter, AnObserverWhoseOwnerDiedIsDropped) {
    NotificationCenter center;
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    center.addObserver("N", owner.get(), [&](const Notification&) { ++calls; });
    center.post("N");
    owner.reset();
    center.post("N");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("N"), 0);

    // An owner that dies while another observer of the same post runs.
    auto victim = std::make_unique<QObject>();
    // This null-owner observer runs first and destroys the owner of the next one, so within the
    // same post the second observer is skipped and calls stays at 1.
    center.addObserver("N", nullptr, [&](const Notification&) { victim.reset(); });
    center.addObserver("N", victim.get(), [&](const Notification&) { ++calls; });
    center.post("N");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, PostFromAThreadRunsLaterOnTheMainThreadInOrder) {
    NotificationCenter center;
    NotificationSpy spy("VoIPEventNotification", center);
    std::atomic<bool> returned{false};
    std::thread engine([&] {
        for (int i = 0; i < 50; ++i)
            center.postNotificationOnMainThreadWithName("VoIPEventNotification", {},
                                                        {{"KVoIPEvent", i}});
        returned = true;
    });
    // After join the thread has returned from all 50 posts, yet nothing is delivered: delivery
    // waits for the main thread's event processing.
    engine.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(spy.count(), 0); // nothing delivered until the main thread runs its events
    ASSERT_TRUE(spy.waitForCount(50));
    // Entry i carrying KVoIPEvent i shows that posting order is kept, and each delivery ran on the
    // application's thread.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(spy.at(i).notification.userInfo.value("KVoIPEvent").toInt(), i);
        EXPECT_EQ(spy.at(i).thread, QCoreApplication::instance()->thread());
    }
}

TEST(NotificationCenter, WaitUntilDoneBlocksUntilDeliveredAndMainThreadPostsAtOnce) {
    NotificationCenter center;
    NotificationSpy spy("kSwitchGet", center);
    // Posting on the main thread delivers synchronously, before the call returns.
    center.postNotificationOnMainThread(Notification{"kSwitchGet", 1, {}});
    EXPECT_EQ(spy.count(), 1); // on the main thread: at once

    std::atomic<int> seenAfterReturn{-1};
    std::thread engine([&] {
        // The trailing true makes this call block until the main thread has delivered the
        // notification.
        center.postNotificationOnMainThreadWithName("kSwitchGet", 2, {}, true);
        seenAfterReturn = spy.count();
    });
    // The main thread must keep running events while the engine waits; otherwise the blocking post
    // is never delivered and this loop never ends.
    while (seenAfterReturn < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    engine.join();
    // 2 means the blocked call returned only after the second notification had reached the spy.
    EXPECT_EQ(seenAfterReturn, 2);
    EXPECT_EQ(spy.at(1).notification.object.toInt(), 2);
    EXPECT_EQ(spy.at(1).thread, QThread::currentThread());
}

TEST(NotificationCenter, QueuedPostsDieWithTheCenter) {
    int calls = 0;
    {
        NotificationCenter center;
        center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
        // The post is queued from another thread while the center is alive; the center is
        // destroyed before the main thread runs events.
        std::thread([&] { center.postNotificationOnMainThread(Notification{"N", {}, {}}); }).join();
    }
    // The queued delivery finds its center gone and calls nothing, so calls stays 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, ClassPostsGoToTheDefaultCenter) {
    NotificationCenter center;
    // While asDefault lives, center is the default that the static posting functions reach.
    const platform::ScopedShared<NotificationCenter> asDefault(center);
    NotificationSpy spy("kSwitchGet", center);
    NotificationCenter::_postNotification(Notification{"kSwitchGet", 1, {{"k", 2}}});

    const struct {
        const char* what;
        QVariantMap packed;
        Notification expected;
    } cases[] = {
        {"all three keys",
         {{"name", "kSwitchGet"}, {"object", 3}, {"userInfo", QVariantMap{{"k", 4}}}},
         {"kSwitchGet", 3, {{"k", 4}}}},
        {"name only", {{"name", "kSwitchGet"}}, {"kSwitchGet", {}, {}}},
        {"no name: nobody observes it", {{"object", 5}}, {}},
    };
    // _postNotificationName unpacks name, object and userInfo from the map; missing keys give
    // empty values, and a map without a name reaches no "kSwitchGet" observer.
    for (const auto& row : cases)
        NotificationCenter::_postNotificationName(row.packed);

    // 3 is the _postNotification call plus the first two rows; the nameless third row is not
    // observed.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).notification.object.toInt(), 1);
    EXPECT_EQ(spy.at(0).notification.userInfo.value("k").toInt(), 2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(cases[k].what);
        // Spy entries are one ahead of the rows because entry 0 came from _postNotification.
        const Notification& got = spy.at(k + 1).notification;
        EXPECT_EQ(got.name, cases[k].expected.name);
        EXPECT_EQ(got.object, cases[k].expected.object);
        EXPECT_EQ(got.userInfo, cases[k].expected.userInfo);
    }
}

// A thread post with no object and no userInfo arrives with an invalid object and an empty map,
// while a full Notification keeps both.
TEST(NotificationCenter, APostFromAThreadWithoutObjectOrUserInfoArrivesWithout) {
    NotificationCenter center;
    NotificationSpy spy("kSwitchGet", center);
    std::thread engine([&] {
        center.postNotificationOnMainThreadWithName("kSwitchGet", {});
        center.postNotificationOnMainThread(Notification{"kSwitchGet", 7, {{"k", 8}}});
    });
    engine.join();
    ASSERT_TRUE(spy.waitForCount(2));
    EXPECT_FALSE(spy.at(0).notification.object.isValid());
    EXPECT_TRUE(spy.at(0).notification.userInfo.isEmpty());
    EXPECT_EQ(spy.at(1).notification.object.toInt(), 7);
    EXPECT_EQ(spy.at(1).notification.userInfo.value("k").toInt(), 8);
}
