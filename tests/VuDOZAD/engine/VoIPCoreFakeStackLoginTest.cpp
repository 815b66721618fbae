// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's login side over a FakeStack: the transaction timer T1 it hands the stack, and a
// failover after a refused registration that a logout or go-away issued meanwhile cancels.
#include "../calls/FakeStack.h"

#include "VuDOZAD/PresenceSession.h"
#include "VuDOZAD/VoIPCore.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/ThreadHandOver.h"

#include "support/FakeAudioSession.h"
#include "support/LogCapture.h"
#include "support/RunOnThread.h"
#include "support/SipDeployment.h"
#include "support/TempUserDefaults.h"

#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Counts the presence logins the engine starts. Engine thread; read on the test's.
class CountingPresence : public PresenceSession {
public:
    bool loginSync(const QString&, const QString&) override {
        ++logins;
        return true;
    }
    void logoutSync() override {}
    void goAwaySync() override {}
    void setVoipDelegate(VoIPDelegate*) override {}
    std::atomic<int> logins{0};
};

// An engine over a FakeStack with the presence counter; the stack's records start empty.
class FakeStackLoginRig {
public:
    FakeStackLoginRig() {
        deployment = makeSipDeployment(dir.filePath("deployment.plist"), "127.0.0.9", "127.0.0.10");
    }
    ~FakeStackLoginRig() { core.reset(); }

    void makeCore() {
        VoIPCore::Dependencies dependencies;
        dependencies.defaults = &defaults.defaults();
        dependencies.deployment = deployment.get();
        dependencies.audio = &audio;
        dependencies.presence = &presence;
        dependencies.stack = &stack;
        core = std::make_unique<VoIPCore>(std::move(dependencies));
        context = std::make_unique<QObject>();
        context->moveToThread(core->coreThread());
    }
    // Runs `work` on the engine thread after everything queued so far.
    void onEngine(std::function<void()> work) { platform::postTo(context.get(), std::move(work)); }
    // Returns once every command queued so far, and whatever those queued, has run.
    void settle() {
        for (int round = 0; round < 3; ++round)
            runOnThread(core->coreThread(), [] {});
    }
    // Keeps the engine thread busy until release().
    void hold() {
        onEngine([this] {
            held.release();
            released.acquire();
        });
        held.acquire();
    }
    void release() { released.release(); }
    int count(const QString& record) const { return int(stack.records().count(record)); }

    QTemporaryDir dir;
    TempUserDefaults defaults;
    std::unique_ptr<platform::Deployment> deployment;
    FakeAudioSession audio;
    CountingPresence presence;
    FakeStack stack;
    std::unique_ptr<VoIPCore> core;
    std::unique_ptr<QObject> context; // lives on the engine thread
    QSemaphore held;
    QSemaphore released;
};

TEST(VoIPCoreFakeStackLogin, TimerT1OutOfRangeFallsBackToTheDefault) {
    const struct {
        QVariant setting; // null: unset
        int t1;
        bool warned;
    } cases[] = {
        {QVariant(), 500, false}, {0, 500, true},    {-20, 500, true},
        {9, 500, true},           {10, 10, false},   {20, 20, false},
        {5000, 5000, false},      {5001, 500, true}, {"fast", 500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toString().toStdString());
        FakeStackLoginRig rig;
        if (!c.setting.isNull())
            rig.defaults->setValue("VuDOZAD/SIPTimerT1", c.setting);
        LogCapture log;
        rig.makeCore();
        rig.core->login("100", "pw");
        rig.settle();
        EXPECT_EQ(rig.stack.records().value(0), QStringLiteral("init t1=%1").arg(c.t1));
        EXPECT_EQ(log.contains("VuDOZAD/SIPTimerT1"), c.warned);
    }
}

// A registration refused with 403 queues the one failover; a logout (or go-away) issued before
// it runs cancels it: no second account, no second presence login.
TEST(VoIPCoreFakeStackLogin, LogoutCancelsAPendingFailover) {
    const struct {
        const char* name;
        std::function<void(FakeStackLoginRig&)> meanwhile;
        int accounts;
    } cases[] = {
        {"nothing", [](FakeStackLoginRig&) {}, 2},
        {"logout", [](FakeStackLoginRig& rig) { rig.core->logout(); }, 1},
        {"go-away",
         [](FakeStackLoginRig& rig) { rig.onEngine([&rig] { rig.core->goBackgroundSync(); }); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStackLoginRig rig;
        rig.makeCore();
        rig.core->login("100", "pw");
        rig.settle();
        ASSERT_EQ(rig.count("addAccount"), 1);
        rig.stack.accountStatus.store(403);
        rig.hold();
        rig.core->onRegState(0); // the 403, on the stack worker
        c.meanwhile(rig);
        rig.release();
        rig.settle();
        EXPECT_EQ(rig.count("addAccount"), c.accounts)
            << rig.stack.records().join(", ").toStdString();
        EXPECT_EQ(rig.presence.logins.load(), c.accounts);
    }
}

} // namespace
