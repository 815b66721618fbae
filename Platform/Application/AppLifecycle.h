// SPDX-License-Identifier: GPL-3.0-or-later
// The application's life-cycle events on a desktop: "did become active" at start-up and on each
// return of the main window from minimised or hidden (or of the application from Hidden or
// Suspended), with "will enter foreground" just before each return. A focus change between
// windows is no return. Main thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycle(QObject* parent = nullptr);

    // Follows `window`'s minimise, hide and show; call once, before launched().
    void watch(QWidget* window);
    // The start-up report: didBecomeActive once, without willEnterForeground.
    void launched();

signals:
    void willEnterForeground();
    void didBecomeActive();
    void didEnterBackground();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave();
    void comeBack();

    QPointer<QWidget> window_;
    bool away_ = false;
};

} // namespace platform
