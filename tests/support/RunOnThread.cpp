// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RunOnThread.h"

#include "Platform/Foundation/ThreadHandOver.h"

void runOnThread(QThread* thread, const std::function<void()>& work) {
    QObject context;
    QThread* const home = QThread::currentThread();
    context.moveToThread(thread);
    platform::runOn(&context, [&] {
        work();
        context.moveToThread(home); // so it can be destroyed here
    });
}
