// SPDX-License-Identifier: GPL-3.0-or-later
// Closes a top-level widget whose X window another program destroyed, as a close from the
// window manager would: Qt itself lets the program run on without a window. Qt's own later
// calls on the gone window draw X errors that say nothing more, and those are kept out of the
// log. Nothing happens on other platforms. Owned by the widget it watches; main thread only.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace ui {

class NativeWindowWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit NativeWindowWatch(QWidget* window);
    ~NativeWindowWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget* window_;
    quint32 gone_ = 0; // the destroyed X window, once it is gone
};

} // namespace ui
