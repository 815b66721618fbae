// SPDX-License-Identifier: GPL-3.0-or-later
// The call history read a page at a time on a real SQLite file: each page reads no more than
// its size, and the runs after the last page are those of the whole history.
#include "DKVoip/Public/Database/CallRunPages.h"
#include "DKVoip/Public/Database/DKDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The runs as "address×count" words, newest first.
QStringList describe(const QList<QList<ZLCall>>& runs) {
    QStringList words;
    for (const QList<ZLCall>& run : runs)
        words.append(run.first().address + "x" + QString::number(run.size()));
    return words;
}

} // namespace

TEST(CallRunPagesTest, PagesAddUpToTheWholeHistory) {
    QTemporaryDir dir;
    auto store = DKDatabase::open(dir.filePath("ZLCall.db"));
    // Oldest first as placed: the history newest first is 137, 138, 139, 138x3.
    for (const char* address : {"138", "138", "138", "139", "138", "137"}) {
        ZLCall call;
        call.address = QString::fromLatin1(address);
        call.date = 1;
        store->addCall(call);
    }
    const QStringList whole = {"137x1", "138x1", "139x1", "138x3"};
    const struct {
        int pageSize;
        QStringList firstPage;
        int pagesToEnd;
    } cases[] = {
        {1, {"137x1"}, 6},
        {2, {"137x1", "138x1"}, 3},
        {4, {"137x1", "138x1", "139x1", "138x1"}, 2},
        {6, whole, 1},
        {50, whole, 1},
    };
    for (const auto& c : cases) {
        CallRunPages pages(c.pageSize);
        pages.reload(*store);
        EXPECT_EQ(describe(pages.runs()), c.firstPage) << c.pageSize;
        int pagesRead = 1;
        while (pages.readMore(*store))
            ++pagesRead;
        EXPECT_EQ(describe(pages.runs()), whole) << c.pageSize;
        EXPECT_FALSE(pages.hasMore());
        EXPECT_EQ(pagesRead, c.pagesToEnd) << c.pageSize;
    }
}

TEST(CallRunPagesTest, AnEmptyHistoryHasNoRunsAndNothingMore) {
    QTemporaryDir dir;
    auto store = DKDatabase::open(dir.filePath("ZLCall.db"));
    CallRunPages pages(3);
    pages.reload(*store);
    EXPECT_TRUE(pages.runs().isEmpty());
    EXPECT_FALSE(pages.hasMore());
    EXPECT_FALSE(pages.readMore(*store));
}
