// SPDX-License-Identifier: GPL-3.0-or-later
// The run command's probes: --exit-when-settled prints one line once the start-up has settled
// ("root=login_register", "root=home login=ok", "root=home login=error <status>", or
// "settle=timeout" after 30 s, exit 1); --exit-after-first-screen exits after the window's
// first paint. Main thread.
#pragma once

#include "Platform/Foundation/NotificationCenter.h"

#include <QObject>
#include <QPointer>

namespace ui {
class Window;
}

class RunProbe : public QObject {
    Q_OBJECT
public:
    enum class Mode { None, Settled, FirstScreen };
    static constexpr int kSettleTimeoutMs = 30000;

    // Made before the application starts, so that no event of the start-up is missed.
    RunProbe(Mode mode, bool storedAccount, QObject* parent = nullptr);
    ~RunProbe() override;
    void watch(ui::Window* window); // right after the window exists

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(const QString& line, int code);

    Mode mode_;
    bool storedAccount_;
    bool finished_ = false;
    QList<platform::NotificationCenter::Token> tokens_;
};
