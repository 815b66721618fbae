// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeHostResolver.h"

QString FakeHostResolver::firstIPv4(const QString& host) {
    const QMutexLocker lock(&mutex_);
    // Recorded before the lookup, so hosts with no address also appear, once per question.
    asked_.append(host);
    // An unknown host gives a null QString.
    return addresses_.value(host);
}

void FakeHostResolver::setAddress(const QString& host, const QString& ipv4) {
    const QMutexLocker lock(&mutex_);
    addresses_.insert(host, ipv4);
}

QStringList FakeHostResolver::askedHosts() const {
    const QMutexLocker lock(&mutex_);
    return asked_;
}
