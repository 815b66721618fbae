// SPDX-License-Identifier: GPL-3.0-or-later
// The call history as a list shows it: runs of consecutive calls to the same number, newest
// first, read from the store a page of records at a time so a list reads only what it shows.
// Main thread only, like the store.
#pragma once

#include "DKVoip/Public/Model/ZLCall.h"

#include <QList>
#include <functional>

class DKDatabase;
class QObject;

class CallRunPages {
public:
    static constexpr int kDefaultPageSize = 50;

    explicit CallRunPages(int pageSize = kDefaultPageSize);

    // Forgets what was read and reads the first page from `store`.
    void reload(DKDatabase& store);
    // Reads `store` again from the newest call down to the oldest call read before (or past it,
    // to the end of a page, when that call is gone): calls added or deleted since show, and as
    // much of the history is kept as was read. Nothing read yet: the first page.
    void refresh(DKDatabase& store);
    // Reads the next page, continuing the last run when it goes on; false when none was left.
    bool readMore(DKDatabase& store);
    bool hasMore() const { return hasMore_; }
    // Reads the next page from the shared store on `context`'s next turn of its event loop
    // (once, however often it is asked meanwhile) and then calls `read` if a page came: a
    // list asks while it lays out its last row, and its rows must not change inside that pass.
    // `context` owns these pages.
    void readMoreLater(QObject* context, std::function<void()> read);

    const QList<QList<ZLCall>>& runs() const { return runs_; }
    void setRuns(const QList<QList<ZLCall>>& runs); // shown as they are; nothing more to read

private:
    int pageSize_;
    qint64 oldestRowid_ = 0; // of the oldest call read; 0: nothing read yet
    bool hasMore_ = true;
    bool readingMore_ = false;
    QList<QList<ZLCall>> runs_;
};
