// SPDX-License-Identifier: GPL-3.0-or-later
// An offscreen phone window for screen tests: fake scheduler and clock, temporary settings,
// a fresh notification centre, the audio session fake and the recording fakes of the
// screen-facing services, all installed while the harness lives. Main thread only.
#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"
#include "support/FakeAudioSession.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/TempUserDefaults.h"
#include "support/ui/FakeAnalytics.h"
#include "support/ui/FakeAppServices.h"
#include "support/ui/ScreenFakes.h"

#include <memory>

class ScreenHarness {
public:
    explicit ScreenHarness(ui::Screen screen = ui::Screen::Tall);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    ui::Window& window() { return *window_; }
    FakeClock& clock() { return clock_; }
    FakeScheduler& scheduler() { return scheduler_; }
    platform::NotificationCenter& notifications() { return center_; }
    TempUserDefaults& defaults() { return defaults_; }
    FakeAnalytics& analytics();
    RecordingUrlOpener& urlOpener();
    FakeMessageComposer& messageComposer();
    RecordingSoundPlayer& sounds();
    RecordingDevice& device();
    FakeAppServices& app();
    FakeAudioSession& audioSession();

    // Moves fake time by `ms` (running due timers and animations), then delivers posted events.
    void advance(qint64 ms);
    // Lets every animation and short timer run out (two seconds of fake time).
    void settle();

private:
    FakeClock clock_;
    FakeScheduler scheduler_{clock_};
    platform::NotificationCenter center_;
    TempUserDefaults defaults_;
    platform::ScopedShared<platform::Clock> clockScope_{clock_};
    platform::ScopedShared<platform::Scheduler> schedulerScope_{scheduler_};
    platform::ScopedShared<platform::NotificationCenter> centerScope_{center_};
    struct Fakes;
    std::unique_ptr<Fakes> fakes_;
    std::unique_ptr<ui::Window> window_;
};
