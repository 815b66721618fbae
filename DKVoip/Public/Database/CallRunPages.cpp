// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Database/CallRunPages.h"

#include "DKVoip/Public/Database/DKDatabase.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>

// Sizes below 1 become 1, so a full page always holds at least one call.
CallRunPages::CallRunPages(int pageSize) : pageSize_(std::max(pageSize, 1)) {}

void CallRunPages::reload(DKDatabase& store) {
    runs_.clear();
    oldestRowid_ = 0;
    hasMore_ = true;
    readMore(store);
}

void CallRunPages::refresh(DKDatabase& store) {
    const qint64 reached = oldestRowid_;
    reload(store);
    // Example: earlier reads reached rowid 40 and the reloaded first page ends at rowid 90; more
    // pages are read until the oldest rowid is 40 or below, or none is left.
    while (reached != 0 && oldestRowid_ > reached && readMore(store)) {
    }
}

bool CallRunPages::readMore(DKDatabase& store) {
    if (!hasMore_)
        return false;
    const QList<ZLCall> page = store.readZLCalls(oldestRowid_, pageSize_);
    // A short page marks the end; a full final page leaves hasMore_ true, and the next read then
    // gets an empty page and returns false.
    hasMore_ = page.size() == pageSize_;
    for (const ZLCall& call : page) {
        // A call joins the last run when it has the same address, even across a page boundary.
        if (runs_.isEmpty() || runs_.last().first().address != call.address)
            runs_.append(QList<ZLCall>());
        runs_.last().append(call);
    }
    if (!page.isEmpty())
        oldestRowid_ = page.last().rowid;
    return !page.isEmpty();
}

void CallRunPages::setRuns(const QList<QList<ZLCall>>& runs) {
    runs_ = runs;
    hasMore_ = false;
}

void CallRunPages::readMoreLater(QObject* context, std::function<void()> read) {
    if (readingMore_ || !hasMore_)
        return;
    // Stays set until the queued read runs, so repeated requests in between post nothing more.
    readingMore_ = true;
    QMetaObject::invokeMethod(
        context,
        [this, read = std::move(read)] {
            readingMore_ = false;
            if (readMore(DKDatabase::sharedDKDatabase()))
                read();
        },
        Qt::QueuedConnection);
}
