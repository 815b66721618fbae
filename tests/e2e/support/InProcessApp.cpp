// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/support/InProcessApp.h"

#include "Platform/Foundation/UserDefaults.h"

// log_ is the first member, so the file handler is in place before the sound device or the launch
// can log.
InProcessApp::InProcessApp(const RunEnvironment& run, Sound sound, AppLogFile::Echo echo)
    : log_(run.logsDir() + "/app.log", echo) {
    // Exported before AppLaunch is made, so the services read the run's paths.
    run.exportSettings();
    if (sound == Sound::Capture) {
        sound_ = std::make_unique<mediatest::CaptureDeviceFactory>();
        // Members are destroyed in reverse order: launch_, then this scope, then sound_, so the
        // factory outlives the app using it.
        soundScope_ = std::make_unique<platform::ScopedShared<stack::SoundDeviceFactory>>(*sound_);
    }
    launch_ = std::make_unique<AppLaunch>();
}

InProcessApp::~InProcessApp() {
    // Runs before the members, and so before the launch, are destroyed.
    platform::UserDefaults::shared().synchronize();
}

void InProcessApp::start() {
    launch_->start();
}
