// SPDX-License-Identifier: GPL-3.0-or-later
// Work off the main thread with its result handled on the main thread, but only while a
// context object lives. The shared instance runs on QThreadPool; tests install one that runs
// both steps inline. Main thread only (the work itself runs elsewhere).
#pragma once

#include <QObject>
#include <functional>

namespace ui {

class BackgroundRunner {
public:
    virtual ~BackgroundRunner() = default;
    static BackgroundRunner& shared();
    virtual void run(QObject* context, std::function<void()> work,
                     std::function<void()> onMain) = 0;
};

class ThreadPoolRunner : public BackgroundRunner {
public:
    void run(QObject* context, std::function<void()> work, std::function<void()> onMain) override;
};

// `work` on a pool thread, then `onMain` on the main thread unless `context` is gone by then.
void runInBackground(QObject* context, std::function<void()> work, std::function<void()> onMain);

} // namespace ui
