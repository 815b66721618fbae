// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/NativeWindowWatch.h"

#include <QCoreApplication>
#include <QWidget>
#include <xcb/xcb.h>

namespace ui {

NativeWindowWatch::NativeWindowWatch(QWidget* window) : QObject(window), window_(window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

NativeWindowWatch::~NativeWindowWatch() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool NativeWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & ~0x80;
    if (type == 0) // an error: kept back when it is about the gone window
        return gone_ != 0 &&
               reinterpret_cast<const xcb_generic_error_t*>(event)->resource_id == gone_;
    if (type != XCB_DESTROY_NOTIFY || gone_ != 0)
        return false;
    const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    // Only the window as it is now: Qt's own destruction of an earlier one is no close.
    if (window_->internalWinId() == 0 || destroyed->window != window_->internalWinId())
        return false;
    gone_ = destroyed->window;
    QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
    return false;
}

} // namespace ui
