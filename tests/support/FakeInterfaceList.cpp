// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeInterfaceList.h"

std::optional<QList<platform::InterfaceEntry>> FakeInterfaceList::entries() {
    const QMutexLocker lock(&mutex_);
    // nullopt stands for an unreadable list; an empty list is a readable list with no interfaces.
    return entries_;
}

void FakeInterfaceList::setEntries(std::optional<QList<platform::InterfaceEntry>> entries) {
    const QMutexLocker lock(&mutex_);
    entries_ = std::move(entries);
}

void FakeInterfaceList::add(const QString& name, platform::InterfaceEntry::Family family,
                            const QString& address, bool up) {
    const QMutexLocker lock(&mutex_);
    // After setEntries(nullopt), adding starts a fresh empty list, so the list becomes readable
    // again with just this entry.
    if (!entries_)
        entries_.emplace();
    entries_->append(platform::InterfaceEntry{name, family, address, up});
}
