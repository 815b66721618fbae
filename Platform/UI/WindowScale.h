// SPDX-License-Identifier: GPL-3.0-or-later
// The scale of the phone-shaped window on a desktop screen, chosen before the application
// object exists (Qt takes its scale factor from QT_SCALE_FACTOR when that object is made).
// Main thread only.
#pragma once

#include <optional>

namespace ui {

class WindowScale {
public:
    // The scale, in half steps and at least 1, at which a window `windowHeight` points tall
    // takes about three quarters of a screen `screenHeight` pixels tall, and never more than
    // the whole height.
    static double forScreen(double screenHeight, double windowHeight);
    // Null when QT_SCALE_FACTOR is set (Qt applies it); else the setting "Window/Scale" when it
    // is a positive number; else forScreen() of the primary screen, read by a short-lived probe
    // of the platform (none for the offscreen platform: 1).
    static std::optional<double> choose(int argc, char** argv);
    // Sets QT_SCALE_FACTOR to choose()'s scale when that is not 1; true when it did.
    static bool applyBeforeApplication(int argc, char** argv);
};

} // namespace ui
