// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"

#include "Platform/Foundation/Shared.h"
#include "SearchFixture.h"

#include <gtest/gtest.h>

using namespace searchcore;
using namespace searchtest;

namespace {

// Spelling holds the pinyin text that GetPinYin returns and its match positions as a standard
// vector. This lets a whole result compare with == and print through the operator below when an
// expectation fails.
struct Spelling {
    QString pinYin;
    Ids matchPos;
    bool operator==(const Spelling&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Spelling& s) {
    out << s.pinYin.toStdString() << " [";
    for (const int p : s.matchPos)
        out << p << " ";
    return out << "]";
}

} // namespace

class Front : public SearchFixture {
protected:
    // GetPinYin must return 1 for a known id. The positions it gives depend on the query most
    // recently searched through the manager, so call this after names() or phones().
    Spelling spell(int id) {
        Spelling s;
        QList<int> matchPos;
        EXPECT_EQ(manager.GetPinYin(id, s.pinYin, matchPos), 1);
        s.matchPos = ids(matchPos);
        return s;
    }
    // Every candidate list sorted by id without duplicates, each record in list 37.
    void expectListsSorted() {
        // Strictly rising ids in each list of iCachedHits also rule out duplicates. The list-size
        // check then ties list kAllList to every stored record.
        for (const auto& list : tree.iCachedHits) {
            for (int k = 1; k < list.size; ++k)
                ASSERT_LT(list.GetValue(k - 1)->iId, list.GetValue(k)->iId);
        }
        EXPECT_EQ(tree.iCachedHits[kAllList].size, tree.SearchDataArray.size);
    }
};

// The query decides which reading is spelled and where the positions fall. For "zhs" on zhangsan,
// the z, h and s sit at 0, 1 and 5. Typed characters such as 张三 mark only syllable starts (0 and
// 5). "x" and "" still give the spelling, but with no positions. "Tom Lee" is spelled without its
// blank, so "ml" lands at 2 and 3.
TEST_F(Front, SpellingWithMatchedPositions) {
    addNames({"张 三", "安娜", "王-五", "Tom Lee", "重庆", "行长"});
    const struct {
        int id;
        const char* query;
        const char* function;
        Spelling expected;
    } cases[] = {
        {1, "zhs", "", {"zhangsan", {0, 1, 5}}}, {1, "san", "", {"zhangsan", {5, 6, 7}}},
        {1, "张三", "", {"zhangsan", {0, 5}}},   {1, "97", kT9, {"zhangsan", {0, 5}}},
        {1, "x", "", {"zhangsan", {}}},          {1, "", "", {"zhangsan", {}}},
        {2, "an", "", {"anna", {0, 2}}},         {3, "w-w", "", {"wang-wu", {0, 4, 5}}},
        {3, "ww", "", {"wang-wu", {0, 5}}},      {4, "ml", "", {"TomLee", {2, 3}}},
        {5, "cq", "", {"chongqing", {0, 5}}},    {5, "q", "", {"zhongqing", {5}}},
        {6, "xz", "", {"xingzhang", {0, 4}}},
    };
    // Each row searches first, because the spelling and its positions follow the latest query.
    for (const auto& row : cases) {
        names(row.query, row.function);
        EXPECT_EQ(spell(row.id), row.expected) << row.query;
    }
}

// GetPhoneNum replaces the stale contents of both outputs with only the numbers the last number
// search matched. For example, "0111" lands on digits 6 to 9 of 13800001111. A query that no
// number holds still returns 1 for a known contact but leaves both lists empty. Contact 2 has no
// numbers at all.
TEST_F(Front, MatchingNumberWithPositions) {
    manager.AddContact(1, "Tom", {"13800001111", "18612345678"});
    manager.AddContact(2, "Ann", {});
    QStringList phone{"stale"};
    QList<QList<int>> matchPos{{9}};

    EXPECT_TRUE(contains(phones("186"), 1));
    EXPECT_EQ(manager.GetPhoneNum(1, phone, matchPos), 1);
    EXPECT_EQ(phone, QStringList{"18612345678"});
    EXPECT_EQ(matchPos, (QList<QList<int>>{{0, 1, 2}}));

    phones("0111");
    EXPECT_EQ(manager.GetPhoneNum(1, phone, matchPos), 1);
    EXPECT_EQ(phone, QStringList{"13800001111"});
    EXPECT_EQ(matchPos, (QList<QList<int>>{{6, 7, 8, 9}}));

    phones("999");
    EXPECT_EQ(manager.GetPhoneNum(1, phone, matchPos), 1);
    EXPECT_TRUE(phone.isEmpty());
    EXPECT_TRUE(matchPos.isEmpty());
    EXPECT_EQ(manager.GetPhoneNum(2, phone, matchPos), 1);
    EXPECT_TRUE(phone.isEmpty());

    // A 200-digit query is found in a 200-digit number.
    const QString longNumber = QString(199, QChar(u'9')) + "1";
    // A 200-digit query against a 200-digit number yields 200 positions, ending at 199.
    manager.AddContact(3, "Zed", {longNumber});
    EXPECT_EQ(phones(longNumber), Ids{3});
    EXPECT_EQ(manager.GetPhoneNum(3, phone, matchPos), 1);
    EXPECT_EQ(phone, QStringList{longNumber});
    EXPECT_EQ(matchPos.value(0).size(), 200);
    EXPECT_EQ(matchPos.value(0).last(), 199);
}

// A second add under id 7 is ignored: the first name and number stay. Unknown id 8 returns 0 and
// clears every output. Deleting id 8 changes nothing, while ReplaceContact does swap the name.
TEST_F(Front, UnknownIdsAndRepeatedAdds) {
    manager.AddContact(7, "张三", {"111"});
    manager.AddContact(7, "李四", {"222"});
    EXPECT_EQ(names("zs"), Ids{7});
    EXPECT_TRUE(names("ls").empty());
    EXPECT_EQ(phones("111"), Ids{7});
    EXPECT_TRUE(phones("222").empty());

    QString pinYin = "stale";
    QList<int> positions{1};
    QStringList phone{"stale"};
    QList<QList<int>> matchPos{{1}};
    EXPECT_EQ(manager.GetPinYin(8, pinYin, positions), 0);
    EXPECT_TRUE(pinYin.isEmpty());
    EXPECT_TRUE(positions.isEmpty());
    EXPECT_EQ(manager.GetPhoneNum(8, phone, matchPos), 0);
    EXPECT_TRUE(phone.isEmpty());
    EXPECT_TRUE(matchPos.isEmpty());
    manager.DeleteContact(8);
    EXPECT_EQ(names(""), Ids{7});

    manager.ReplaceContact(7, "李四", {"222"});
    EXPECT_EQ(names("ls"), Ids{7});
    EXPECT_TRUE(names("zs").empty());
}

// The ids arrive out of order. ReplaceContact on the absent id 35 adds it, and ReplaceContact on
// id 10 moves it into other lists. Every list must stay sorted through all of this.
TEST_F(Front, DeleteAndReplaceKeepEveryListSorted) {
    for (int id : {50, 10, 40, 20, 30, 60})
        manager.AddContact(id, QStringLiteral("张三 %1").arg(id), {});
    expectListsSorted();
    manager.DeleteContact(40);
    manager.ReplaceContact(10, "Tom Lee 9", {"123"});
    manager.ReplaceContact(35, "王五", {});
    expectListsSorted();
    EXPECT_EQ(names("zs"), (Ids{20, 30, 50, 60}));
    EXPECT_EQ(names("t"), Ids{10});
    EXPECT_EQ(names("ww"), Ids{35});
}

// A QString equal to the stored text leaves the tree's buffer in place, so the data pointer does
// not move. An empty text clears both the tree's copy and manager.matchFunction.
TEST_F(Front, SetMatchFunctionWithEqualTextLeavesTheTreeAlone) {
    manager.SetMatchFunction(kT9);
    const char16_t* stored = tree.iMatchFunc.data();
    manager.SetMatchFunction(QString::fromLatin1(kT9));
    EXPECT_EQ(tree.iMatchFunc.data(), stored);
    manager.SetMatchFunction("");
    EXPECT_TRUE(tree.iMatchFunc.empty());
    EXPECT_TRUE(manager.matchFunction.isEmpty());
}

// The results come out as 3, 1, 2, not in candidate order, and the unknown id 9 is skipped. With
// "zs", only 1 and 2 remain.
TEST_F(Front, GivenCandidatesAreTestedInTheirOrder) {
    addNames({"张三", "张山", "李四"});
    const QList<int> candidates{3, 2, 9, 1};
    QList<int> nameMatch;
    manager.SearchDefault("", &candidates, nameMatch, nullptr);
    EXPECT_EQ(ids(nameMatch), (Ids{3, 1, 2}));
    manager.SearchDefault("zs", &candidates, nameMatch, nullptr);
    EXPECT_EQ(ids(nameMatch), (Ids{1, 2}));
}

// Reset drops every contact and the match function but keeps the loaded data file. After it, the
// re-added 重庆 is still found by "c" without T9.
TEST_F(Front, ResetEmptiesTheIndexButKeepsTheDataFile) {
    addNames({"重庆"});
    names("c", kT9);
    manager.Reset();
    EXPECT_TRUE(names("").empty());
    EXPECT_TRUE(manager.matchFunction.isEmpty());
    addNames({"重庆"});
    EXPECT_EQ(names("c"), Ids{1});
}

// The names are a null name, a name starting with a four-byte UTF-8 sequence, a lone high
// surrogate before z, and 300 copies of 张. An empty query lists all four. A lone low surrogate
// finds nothing.
TEST_F(Front, OddNamesAndQueries) {
    addNames({QString(), "\xF0\x9F\x98\x80 Bob", QString(QChar(0xD800)) + "z",
              QString(300, QChar(u'张'))});
    EXPECT_EQ(names(QString()).size(), 4u);
    EXPECT_EQ(names("bob"), Ids{2});
    EXPECT_EQ(names("z"), (Ids{4, 3}));
    EXPECT_EQ(names(QString(QChar(0xDC00))), Ids{});

    // A 300-character name spelled with every position.
    const QString typed(300, QChar(u'z'));
    EXPECT_EQ(names(typed), Ids{4});
    const Spelling s = spell(4);
    EXPECT_EQ(s.pinYin.size(), 1500);
    ASSERT_EQ(s.matchPos.size(), 300u);
    EXPECT_EQ(s.matchPos.back(), 1495);
}

TEST_F(Front, MoreThanTwelveThousandContactsAreAllFound) {
    // This is 13,044 contacts, all named Tom, each with its own eight-digit number. The last id
    // must still be found by name, and found alone by number.
    const int count = 49 * 256 + 500;
    for (int id = 0; id < count; ++id)
        manager.AddContact(id, "Tom", {QString::number(10000000 + id)});
    const Ids found = names("tom");
    EXPECT_EQ(found.size(), size_t(count));
    EXPECT_TRUE(contains(found, count - 1));
    EXPECT_EQ(phones(QString::number(10000000 + count - 1)), Ids{count - 1});
}

// share() returns the same object each time, read from the bundled file. ScopedShared installs the
// replacement only for its scope, and share() returns to the original afterwards.
TEST(SearchCoreManagerShare, ReadsTheBundledDataFileAndCanBeReplaced) {
    SearchCoreManager& shared = SearchCoreManager::share();
    EXPECT_EQ(&SearchCoreManager::share(), &shared);
    EXPECT_GT(shared.iSearchTree.iMultiPyCodeSorted.size, 500);
    EXPECT_EQ(shared.separateWord, "/");

    SearchCoreManager replacement(fixturePath("multipy_small.dat"));
    {
        const platform::ScopedShared<SearchCoreManager> scoped(replacement);
        EXPECT_EQ(&SearchCoreManager::share(), &replacement);
    }
    EXPECT_EQ(&SearchCoreManager::share(), &shared);
}
