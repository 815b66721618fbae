// SPDX-License-Identifier: GPL-3.0-or-later
#include "CallDelegate.h"

#include <algorithm>

// Counts entries whose whole text equals event. An event that carries an argument, such as
// "onCallEnd 3", must be given with that argument to match.
bool CallDelegate::waitFor(const QString& event, int count, int timeoutMs) {
    return log_.waitUntil(
        [&](const QList<std::pair<QString, QThread*>>& items) {
            return std::count_if(items.cbegin(), items.cend(),
                                 [&](const auto& item) { return item.first == event; }) >= count;
        },
        timeoutMs);
}

QStringList CallDelegate::events() const {
    QStringList out;
    for (const auto& [event, thread] : log_.items())
        out.append(event);
    return out;
}

// Drops both onLoginOK and onLoginError, since both start with "onLogin".
QStringList CallDelegate::callEvents() const {
    QStringList out;
    for (const QString& event : events())
        if (!event.startsWith("onLogin"))
            out.append(event);
    return out;
}

QList<QThread*> CallDelegate::threads() const {
    QList<QThread*> out;
    for (const auto& [event, thread] : log_.items())
        out.append(thread);
    return out;
}

void CallDelegate::clear() {
    log_.clear();
}

// Stores the calling thread, so a test can check which thread delivered each event.
void CallDelegate::add(const QString& event) {
    log_.append({event, QThread::currentThread()});
}
