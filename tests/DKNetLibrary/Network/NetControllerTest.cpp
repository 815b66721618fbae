// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/Connection_Parser.h"
#include "DKNetLibrary/Network/NetState.h"

#include "NetTestEnvironment.h"
#include "RecordingDelegate.h"
#include "support/StubHttpServer.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        server.setReply("GET", "/held", held());
        server.setReply("GET", "/fast", StubReply::with(200, "<r>ok</r>", "text/xml"));
    }

    static StubReply held() {
        StubReply reply;
        reply.hold = true;
        return reply;
    }

    // A queue whose requests never time out during a test; `urls` adds settings.
    void makeEnvironment(QVariantMap urls = {}) {
        urls.insert("requestTimeout", 60);
        urls.insert("serverAddress", QVariantMap{{"prd", server.url("").toString()}});
        urls.insert("serverInterface", QVariantMap{{"cached", QVariantMap{{"urlString", "c"}}}});
        env = std::make_unique<NetTestEnvironment>(urls);
    }

    void send(int connectID, const QString& path, RecordingDelegate* to,
              bool removePrevious = false) {
        net().sendRequestWithID(connectID, server.url(path).toString(), {}, {}, true, 0,
                                CallBackDelegate::weak(to), removePrevious, {});
    }

    NetController& net() { return env->net(); }

    StubHttpServer server;
    std::unique_ptr<NetTestEnvironment> env;
    RecordingDelegate delegate;
};

TEST_F(Queue, RunsTwoAtATimeAndReportsInCompletionOrder) {
    makeEnvironment();
    for (int i = 1; i <= 4; ++i)
        server.setReply("GET", QStringLiteral("/r%1").arg(i),
                        StubReply::with(200, "<r>" + QByteArray::number(i) + "</r>", "text/xml"));
    QList<int> nextHitsWhenDelivered;
    QList<int> running;
    delegate.onResult = [&](const NetResult& result) {
        nextHitsWhenDelivered.append(server.hits(QStringLiteral("/r%1").arg(result.connectID + 1)));
        running.append(net().runningRequest());
    };
    send(0, "/held", &delegate);
    for (int i = 1; i <= 4; ++i)
        send(i, QStringLiteral("/r%1").arg(i), &delegate);
    EXPECT_EQ(net().connectTag(), 5);
    EXPECT_EQ(net().runningRequest(), 2);

    ASSERT_TRUE(delegate.waitForResults(4));
    EXPECT_EQ(delegate.connectIDs(), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(delegate.states(), QList<int>(4, NetStateSuccess));
    // The next request starts only after one of the running two has delivered.
    EXPECT_EQ(nextHitsWhenDelivered, QList<int>({0, 0, 0, 0}));
    EXPECT_EQ(running, QList<int>(4, 2));
    EXPECT_EQ(server.hits("/held"), 1);

    net().removeAllRequest();
    ASSERT_EQ(delegate.results.size(), 5);
    EXPECT_EQ(delegate.results.last().connectID, 0);
    EXPECT_EQ(delegate.results.last().netState, NetStateRemoved);
    EXPECT_TRUE(net().connectionArray().empty());
    EXPECT_EQ(net().runningRequest(), 0);
    EXPECT_FALSE(env->indicator().isVisible());
}

TEST_F(Queue, CancelPreviousStopsEarlierRequestsBeforeQueuingTheNewOne) {
    makeEnvironment();
    QList<int> tagsSeen;
    delegate.onResult = [&](const NetResult&) { tagsSeen.append(net().connectTag()); };
    send(1, "/held", &delegate);
    send(2, "/held", &delegate);
    send(3, "/fast", &delegate, true);

    ASSERT_EQ(delegate.results.size(), 2);
    EXPECT_EQ(delegate.connectIDs(), QList<int>({1, 2}));
    EXPECT_EQ(delegate.states(), QList<int>({NetStateRemoved, NetStateRemoved}));
    EXPECT_EQ(tagsSeen, QList<int>({2, 2})); // the new request was not queued yet
    EXPECT_TRUE(env->indicator().isVisible());

    ASSERT_TRUE(delegate.waitForResults(3));
    EXPECT_EQ(delegate.results.last().netState, NetStateSuccess);
    EXPECT_EQ(env->indicatorChanges(), QList<bool>({true, false, true, false}));
}

TEST_F(Queue, RemovalMatchesConnectIDAndTheVeryDelegateObject) {
    makeEnvironment({{"parallelCount", 8}});
    RecordingDelegate other;
    auto owned = std::make_shared<RecordingDelegate>();
    send(7, "/held", &delegate);
    send(7, "/held", &delegate);
    send(7, "/held", &other);
    send(8, "/held", &delegate);
    net().sendRequestWithID(9, server.url("/held").toString(), {}, {}, true, 0,
                            CallBackDelegate::owned(owned), false, {});
    ASSERT_TRUE(server.waitForHits("/held", 5));

    net().removeRequestWithConnect(7, &delegate);
    EXPECT_EQ(delegate.connectIDs(), QList<int>({7, 7}));
    EXPECT_EQ(delegate.states(), QList<int>({NetStateRemoved, NetStateRemoved}));
    EXPECT_TRUE(other.results.isEmpty());
    EXPECT_EQ(net().connectionArray().size(), 3u);
    EXPECT_EQ(net().runningRequest(), 3);

    net().removeRequestWithConnect(8, &other);
    EXPECT_EQ(net().connectionArray().size(), 3u);
    net().removeRequestWithConnect(9, owned.get());
    EXPECT_EQ(owned->states(), QList<int>{NetStateRemoved});
    net().removeAllRequest();
}

TEST_F(Queue, CachedAnswersArriveInsideTheSendAndInOneStartPass) {
    makeEnvironment();
    const QVariantMap cached{{"v", "1"}};
    net().setCacheData({{"cached", cached}});
    bool blockRan = false;
    net().sendRequestWithIDURLType(5, "cached", {}, {}, CallBackDelegate::weak(&delegate), false,
                                   [&](int state, const QVariant& data) {
                                       blockRan = state == NetStateSuccess && data == cached;
                                   });
    EXPECT_TRUE(blockRan);
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_TRUE(net().connectionArray().empty());
    EXPECT_FALSE(env->indicator().isVisible());

    // Two running, three cached ones waiting: the pass that follows a removal answers all three.
    send(1, "/held", &delegate);
    send(2, "/held", &delegate);
    for (int id = 3; id <= 5; ++id)
        net().sendRequestWithIDURLType(id, "cached", {}, {}, CallBackDelegate::weak(&delegate),
                                       false, {});
    EXPECT_EQ(delegate.results.size(), 1);
    net().removeRequestWithConnect(1, &delegate);
    EXPECT_EQ(delegate.connectIDs(), QList<int>({5, 1, 3, 4, 5}));
    EXPECT_EQ(delegate.states(), QList<int>({0, NetStateRemoved, 0, 0, 0}));
    ASSERT_EQ(net().connectionArray().size(), 1u);
    EXPECT_EQ(net().connectionArray().front()->connectID(), 2);
    EXPECT_EQ(net().runningRequest(), 1);
    EXPECT_EQ(server.hits("/c"), 0);
    net().removeAllRequest();
}

TEST_F(Queue, ParallelCountZeroStartsNothing) {
    makeEnvironment({{"parallelCount", 0}});
    send(1, "/fast", &delegate);
    QTest::qWait(300);
    EXPECT_EQ(server.hits("/fast"), 0);
    EXPECT_TRUE(delegate.results.isEmpty());
    EXPECT_TRUE(env->indicator().isVisible());
    net().removeAllRequest();
    EXPECT_EQ(delegate.states(), QList<int>{NetStateRemoved});
    EXPECT_FALSE(env->indicator().isVisible());
}

TEST_F(Queue, RemoveAllOnAnEmptyQueueOnlyTurnsTheIndicatorOff) {
    makeEnvironment();
    env->indicator().setVisible(true);
    net().removeAllRequest();
    EXPECT_TRUE(delegate.results.isEmpty());
    EXPECT_FALSE(env->indicator().isVisible());
    net().removeCacheWithURLType("none");
    EXPECT_TRUE(net().cacheData().isEmpty());
}

TEST_F(Queue, RemoveAllFromACallbackStopsEachOnceAndKeepsWhatIsQueuedMeanwhile) {
    makeEnvironment();
    delegate.onResult = [&](const NetResult& result) {
        if (result.connectID == 1)
            net().removeAllRequest();
        if (result.connectID == 2)
            send(4, "/fast", &delegate);
    };
    send(1, "/fast", &delegate);
    send(2, "/held", &delegate);
    send(3, "/held", &delegate); // waiting
    ASSERT_TRUE(delegate.waitForResults(4));
    EXPECT_EQ(delegate.connectIDs(), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(delegate.states(),
              QList<int>({NetStateSuccess, NetStateRemoved, NetStateRemoved, NetStateSuccess}));
    QTest::qWait(100);
    EXPECT_EQ(delegate.results.size(), 4);
    EXPECT_EQ(server.hits("/held"), 1);
    EXPECT_TRUE(net().connectionArray().empty());
    EXPECT_EQ(net().runningRequest(), 0);
    EXPECT_FALSE(env->indicator().isVisible());
}

TEST_F(Queue, DestroyedWeakDelegateIsSkippedAndAnOwnedOneKept) {
    makeEnvironment();
    int blockCalls = 0;
    const auto count = [&](int, const QVariant&) { ++blockCalls; };
    auto* gone = new RecordingDelegate;
    net().sendRequestWithID(1, server.url("/fast").toString(), {}, {}, true, 0,
                            CallBackDelegate::weak(gone), false, count);
    delete gone;

    auto owned = std::make_shared<RecordingDelegate>();
    QList<int> ownedStates;
    owned->onResult = [&](const NetResult& result) { ownedStates.append(result.netState); };
    const std::weak_ptr<RecordingDelegate> watch = owned;
    net().sendRequestWithID(2, server.url("/fast").toString(), {}, {}, true, 0,
                            CallBackDelegate::owned(std::move(owned)), false, count);
    EXPECT_FALSE(watch.expired()); // the request holds it
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockCalls == 2; }, 10000));
    EXPECT_EQ(ownedStates, QList<int>{NetStateSuccess});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.expired()); // released with its request
}

} // namespace
