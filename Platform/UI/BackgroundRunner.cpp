// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/BackgroundRunner.h"

#include "Platform/Foundation/Shared.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace ui {

// Returns whatever `platform::sharedOr` supplies for BackgroundRunner, with ThreadPoolRunner named
// as the concrete type.
BackgroundRunner& BackgroundRunner::shared() {
    return platform::sharedOr<BackgroundRunner, ThreadPoolRunner>();
}

void ThreadPoolRunner::run(QObject* context, std::function<void()> work,
                           std::function<void()> onMain) {
    // The guard is read on the main thread only.
    QPointer<QObject> guard = context;
    // `work` runs on a pool thread. Then `onMain` is posted as a queued call to the application
    // object, so it runs later on that object's thread, not on the pool thread.
    QThreadPool::globalInstance()->start(
        [guard, work = std::move(work), onMain = std::move(onMain)]() mutable {
            // An empty `work` is skipped, but `onMain` is still queued.
            if (work)
                work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, onMain = std::move(onMain)] {
                    // The guard is tested when the queued call runs, not when `work` finishes. A
                    // context destroyed in between, or a null context from the start, means
                    // `onMain` never runs.
                    if (guard && onMain)
                        onMain();
                },
                Qt::QueuedConnection);
        });
}

void runInBackground(QObject* context, std::function<void()> work, std::function<void()> onMain) {
    BackgroundRunner::shared().run(context, std::move(work), std::move(onMain));
}

} // namespace ui
