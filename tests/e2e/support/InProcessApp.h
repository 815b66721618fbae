// SPDX-License-Identifier: GPL-3.0-or-later
// The dialer started inside this process against a composed run: the run's settings exported
// before any service reads them, the app's log kept in the run's log folder, optionally the
// capture sound device in place of the desk's, then the start-up exactly as main runs it.
// Main thread.
#pragma once

#include "App/Launch/AppLaunch.h"
#include "CaptureSoundDevice.h"
#include "e2e/support/AppLogFile.h"
#include "e2e/support/RunEnvironment.h"

#include <memory>

class InProcessApp {
public:
    enum class Sound { Deployment, Capture };

    InProcessApp(const RunEnvironment& run, Sound sound, AppLogFile::Echo echo);
    ~InProcessApp();

    void start();

    AppDelegate& delegate() { return launch_->delegate(); }
    ui::Window* window() { return launch_->delegate().window(); }
    const AppLogFile& log() const { return log_; }
    // The capture devices' factory (Sound::Capture only; null otherwise).
    mediatest::CaptureDeviceFactory* sound() { return sound_.get(); }

private:
    AppLogFile log_;
    std::unique_ptr<mediatest::CaptureDeviceFactory> sound_;
    std::unique_ptr<platform::ScopedShared<stack::SoundDeviceFactory>> soundScope_;
    std::unique_ptr<AppLaunch> launch_;
};
