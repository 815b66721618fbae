// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/ScreenHarness.h"

#include "support/FakeVoIPEngine.h"

#include <QApplication>
#include <QTest>

// Members are destroyed in reverse order, so every scope below ends before the fake it holds is
// destroyed.
struct ScreenHarness::Fakes {
    FakeAnalytics analytics;
    RecordingUrlOpener urlOpener;
    FakeMessageComposer composer;
    RecordingSoundPlayer sounds;
    RecordingDevice device;
    InlineRunner runner;
    FakeAppServices app;
    FakeAudioSession audio;
    // Under a test's own engine: a screen that ends its call while the window goes (after the
    // test's engine is gone) reaches this one, never the process's real engine.
    FakeVoIPEngine engine;
    platform::ScopedShared<platform::Analytics> analyticsScope{analytics};
    platform::ScopedShared<ui::UrlOpener> urlScope{urlOpener};
    platform::ScopedShared<ui::MessageComposer> composerScope{composer};
    platform::ScopedShared<ui::SoundPlayer> soundScope{sounds};
    platform::ScopedShared<ui::Device> deviceScope{device};
    platform::ScopedShared<ui::BackgroundRunner> runnerScope{runner};
    platform::ScopedShared<AppServices> appScope{app};
    platform::ScopedShared<platform::AudioSession> audioScope{audio};
    platform::ScopedShared<VoIPEngine> engineScope{engine};
};

FakeAnalytics& ScreenHarness::analytics() {
    return fakes_->analytics;
}
RecordingUrlOpener& ScreenHarness::urlOpener() {
    return fakes_->urlOpener;
}
FakeMessageComposer& ScreenHarness::messageComposer() {
    return fakes_->composer;
}
RecordingSoundPlayer& ScreenHarness::sounds() {
    return fakes_->sounds;
}
RecordingDevice& ScreenHarness::device() {
    return fakes_->device;
}
FakeAppServices& ScreenHarness::app() {
    return fakes_->app;
}
FakeAudioSession& ScreenHarness::audioSession() {
    return fakes_->audio;
}

// The screen is set before the window is built. fakes_ is initialised before window_ exists, so
// the app fake is first made without a window.
ScreenHarness::ScreenHarness(ui::Screen screen) : fakes_(std::make_unique<Fakes>()) {
    ui::setScreen(screen);
    window_ = std::make_unique<ui::Window>();
    // Copy-assigns a new app fake that holds the window, which resets its recorded calls and
    // fields to their defaults.
    fakes_->app = FakeAppServices(window_.get());
    window_->show();
    QApplication::processEvents();
}

ScreenHarness::~ScreenHarness() {
    // The window goes first, inside the destructor body, so it is destroyed while fakes_ and the
    // scopes still exist.
    window_.reset();
    // Screens and views left for deletion go while the fakes still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Restores the constructor's default screen for the next test.
    ui::setScreen(ui::Screen::Tall);
}

void ScreenHarness::advance(qint64 ms) {
    // Due timers run first. The events they posted are then sent, and processEvents handles
    // whatever else is queued.
    scheduler_.advance(ms);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

void ScreenHarness::settle() {
    // Twenty 100 ms steps are used rather than one 2000 ms step, so a timer started by another
    // timer still comes due within the two seconds.
    for (int i = 0; i < 20; ++i)
        advance(100);
}
