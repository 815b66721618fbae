// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeReachability.h"

bool FakeReachability::canConnectTo(const QString& host) {
    const QMutexLocker lock(&mutex_);
    // Every question is recorded in order, repeats included.
    asked_.append(host);
    // A host set on its own wins; any other host gets default_, which setReachable(bool) changes
    // for hosts asked about later too.
    return hosts_.value(host, default_);
}

void FakeReachability::setReachable(bool reachable) {
    const QMutexLocker lock(&mutex_);
    default_ = reachable;
}

void FakeReachability::setReachable(const QString& host, bool reachable) {
    const QMutexLocker lock(&mutex_);
    hosts_.insert(host, reachable);
}

QStringList FakeReachability::askedHosts() const {
    const QMutexLocker lock(&mutex_);
    return asked_;
}
