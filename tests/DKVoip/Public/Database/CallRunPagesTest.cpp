// SPDX-License-Identifier: GPL-3.0-or-later
// The call history read a page at a time on a real SQLite file: each page reads no more than
// its size, the runs after the last page are those of the whole history, and reading again
// keeps as much as was read.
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

// Ten calls to 10..19, newest first, three to a page; two pages read (10..15), then the store
// changes and is read again.
TEST(CallRunPagesTest, ReadingAgainKeepsWhatWasReadWithTheChangesSince) {
    const struct {
        const char* name;
        QStringList deleted; // addresses removed from the store
        QStringList placed;  // calls added, oldest first
        QStringList runs;
    } cases[] = {
        {"unchanged", {}, {}, {"10x1", "11x1", "12x1", "13x1", "14x1", "15x1"}},
        {"one inside deleted", {"14"}, {}, {"10x1", "11x1", "12x1", "13x1", "15x1", "16x1"}},
        {"the oldest read deleted", {"15"}, {}, {"10x1", "11x1", "12x1", "13x1", "14x1", "16x1"}},
        {"new calls above",
         {},
         {"21", "20"},
         {"20x1", "21x1", "10x1", "11x1", "12x1", "13x1", "14x1", "15x1", "16x1"}},
        {"a new call continuing the newest run",
         {},
         {"10"},
         {"10x2", "11x1", "12x1", "13x1", "14x1", "15x1", "16x1", "17x1"}},
        {"all deleted", {"10", "11", "12", "13", "14", "15", "16", "17", "18", "19"}, {}, {}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        auto store = DKDatabase::open(dir.filePath("ZLCall.db"));
        for (int n = 19; n >= 10; --n) {
            ZLCall call;
            call.address = QString::number(n);
            store->addCall(call);
        }
        CallRunPages pages(3);
        pages.reload(*store);
        pages.readMore(*store);
        for (const ZLCall& call : store->readAllZLCalls())
            if (c.deleted.contains(call.address))
                store->removeZLCall(call);
        for (const QString& address : c.placed) {
            ZLCall call;
            call.address = address;
            store->addCall(call);
        }
        pages.refresh(*store);
        EXPECT_EQ(describe(pages.runs()), c.runs) << c.name;
    }
}

TEST(CallRunPagesTest, ReadingAgainBeforeAnyReadGivesTheFirstPage) {
    QTemporaryDir dir;
    auto store = DKDatabase::open(dir.filePath("ZLCall.db"));
    for (const char* address : {"3", "2", "1"}) {
        ZLCall call;
        call.address = QString::fromLatin1(address);
        store->addCall(call);
    }
    CallRunPages pages(2);
    pages.refresh(*store);
    EXPECT_EQ(describe(pages.runs()), (QStringList{"1x1", "2x1"}));
    EXPECT_TRUE(pages.hasMore());
}
