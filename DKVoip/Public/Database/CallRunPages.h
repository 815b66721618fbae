// SPDX-License-Identifier: GPL-3.0-or-later
// The call history as a list shows it: runs of consecutive calls to the same number, newest
// first, read from the store a page of records at a time so a list reads only what it shows.
// Main thread only, like the store.
#pragma once

#include "DKVoip/Public/Model/ZLCall.h"

#include <QList>

class DKDatabase;

class CallRunPages {
public:
    static constexpr int kDefaultPageSize = 50;

    explicit CallRunPages(int pageSize = kDefaultPageSize);

    // Forgets what was read and reads the first page from `store`.
    void reload(DKDatabase& store);
    // Reads the next page, continuing the last run when it goes on; false when none was left.
    bool readMore(DKDatabase& store);
    bool hasMore() const { return hasMore_; }

    const QList<QList<ZLCall>>& runs() const { return runs_; }
    void setRuns(const QList<QList<ZLCall>>& runs); // shown as they are; nothing more to read

private:
    int pageSize_;
    qint64 oldestRowid_ = 0; // of the oldest call read; 0: nothing read yet
    bool hasMore_ = true;
    QList<QList<ZLCall>> runs_;
};
