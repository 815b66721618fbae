// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Application/AppLifecycle.h"

#include <QEvent>
#include <QGuiApplication>

namespace platform {

// Turns window and application-state changes into life-cycle signals. leave() and comeBack() share
// away_, so each departure emits didEnterBackground once, and each return emits
// willEnterForeground and then didBecomeActive once, however many events report it. launched()
// clears away_ and reports start-up. The window is followed through the event filter that watch()
// installs, and the application through applicationStateChanged.
AppLifecycle::AppLifecycle(QObject* parent) : QObject(parent) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // A late state report for a window that is back already is no departure.
                const bool shown = window_ && window_->isVisible() && !window_->isMinimized();
                if ((state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) && !shown)
                    leave();
                else if (state == Qt::ApplicationActive)
                    comeBack(); // from Inactive alone this changes nothing: away_ is clear
            });
}

void AppLifecycle::watch(QWidget* window) {
    // A second watch() removes the filter from the earlier window before following the new one.
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window)
        window->installEventFilter(this);
}

void AppLifecycle::launched() {
    away_ = false;
    emit didBecomeActive();
}

bool AppLifecycle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Hide:
            leave();
            break;
        case QEvent::Show:
            // Showing a minimised window is not a return; the WindowStateChange that restores it
            // is.
            if (!window_->isMinimized())
                comeBack();
            break;
        case QEvent::WindowStateChange:
            // A restore while the window is hidden reports nothing here; the later Show event
            // reports the return.
            if (window_->isMinimized())
                leave();
            else if (window_->isVisible())
                comeBack();
            break;
        default:
            break;
        }
    }
    // The event is passed on, not consumed, so the window still handles it as usual.
    return QObject::eventFilter(watched, event);
}

void AppLifecycle::leave() {
    if (away_)
        return;
    away_ = true;
    emit didEnterBackground();
}

void AppLifecycle::comeBack() {
    if (!away_)
        return;
    away_ = false;
    emit willEnterForeground();
    emit didBecomeActive();
}

} // namespace platform
