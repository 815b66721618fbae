// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Application/AppLifecycle.h"

#include <QApplication>
#include <functional>
#include <gtest/gtest.h>

// Only `window` is watched. Moving focus to the unwatched `other` window and back must emit
// nothing. Hiding then showing, or minimizing then restoring, must emit foreground followed by
// active.
TEST(AppLifecycle, StartAndReturnsOfTheWindowCountFocusChangesDoNot) {
    QWidget window;
    QWidget other;
    platform::AppLifecycle lifecycle;
    lifecycle.watch(&window);
    QStringList events;
    QObject::connect(&lifecycle, &platform::AppLifecycle::willEnterForeground,
                     [&] { events << "foreground"; });
    QObject::connect(&lifecycle, &platform::AppLifecycle::didBecomeActive,
                     [&] { events << "active"; });
    // Each step's window-system reports are delivered before the next step.
    const auto step = [](const std::function<void()>& change) {
        change();
        QCoreApplication::processEvents();
    };

    step([&] { window.show(); });
    // launched() comes after the first show has been processed, so start-up gives a single
    // "active" and no "foreground".
    lifecycle.launched();
    EXPECT_EQ(events, QStringList{"active"});

    step([&] { other.show(); }); // another window takes the focus and gives it back
    step([&] { other.activateWindow(); });
    step([&] { window.activateWindow(); });
    EXPECT_EQ(events, QStringList{"active"});

    // Each round trip adds exactly one "foreground" and one "active", in that order.
    step([&] { window.hide(); });
    step([&] { window.show(); });
    EXPECT_EQ(events, (QStringList{"active", "foreground", "active"}));
    step([&] { window.showMinimized(); });
    step([&] { window.showNormal(); });
    EXPECT_EQ(events, (QStringList{"active", "foreground", "active", "foreground", "active"}));
}
