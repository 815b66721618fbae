// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Audio/AudioSession.h"

#include <QList>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using platform::AudioSession;

// Setting an unchanged category gives no callback. Each real change calls back synchronously on
// the thread that made it: two calls on the worker, then one on the main thread. The values read
// inside the callback are already the new ones.
TEST(AudioSession, CallsBackOnceForEachRealChangeOnTheChangingThread) {
    AudioSession session;
    EXPECT_EQ(session.routeOverride(), AudioSession::RouteOverride::None);
    EXPECT_EQ(session.category(), AudioSession::Category::SoloAmbient);

    QList<std::pair<AudioSession::RouteOverride, AudioSession::Category>> seen;
    std::vector<std::thread::id> threads;
    // Reading the state inside the callback shows the lock is not held while it runs.
    session.setChangeCallback([&] {
        seen.append({session.routeOverride(), session.category()});
        threads.push_back(std::this_thread::get_id());
    });

    std::thread worker([&] {
        session.setCategory(AudioSession::Category::PlayAndRecord);
        session.setCategory(AudioSession::Category::PlayAndRecord); // no change, no callback
        session.setRouteOverride(AudioSession::RouteOverride::Speaker);
    });
    const std::thread::id workerId = worker.get_id();
    // Joining before the main thread's change fixes the order in which `seen` is filled.
    worker.join();
    session.setRouteOverride(AudioSession::RouteOverride::None);

    const QList<std::pair<AudioSession::RouteOverride, AudioSession::Category>> expected = {
        {AudioSession::RouteOverride::None, AudioSession::Category::PlayAndRecord},
        {AudioSession::RouteOverride::Speaker, AudioSession::Category::PlayAndRecord},
        {AudioSession::RouteOverride::None, AudioSession::Category::PlayAndRecord},
    };
    // Three entries: the repeated PlayAndRecord added none.
    EXPECT_EQ(seen, expected);
    const std::vector<std::thread::id> expectedThreads = {workerId, workerId,
                                                          std::this_thread::get_id()};
    EXPECT_EQ(threads, expectedThreads);
}

} // namespace
