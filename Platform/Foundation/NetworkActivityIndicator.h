// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's stand-in for the phone's network activity indicator: one shared flag that the
// network library switches and a window may show. Main thread.
#pragma once

#include <QObject>

namespace platform {

class NetworkActivityIndicator : public QObject {
    Q_OBJECT
public:
    NetworkActivityIndicator() = default;

    // The process's indicator, or a test's replacement (ScopedShared).
    static NetworkActivityIndicator& shared();

    bool isVisible() const { return visible_; }
    void setVisible(bool visible); // emits visibleChanged when the flag changes

signals:
    void visibleChanged(bool visible);

private:
    bool visible_ = false;
};

} // namespace platform
