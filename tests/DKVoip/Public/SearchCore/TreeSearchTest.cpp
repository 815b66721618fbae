// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/TreeSearch.h"

#include "SearchFixture.h"

#include <gtest/gtest.h>

using namespace searchcore;
using searchtest::kT9;
using searchtest::SearchFixture;

using Ranking = SearchFixture;

TEST_F(Ranking, EmptyQueryListsEveryContactBySyllableRank) {
    const struct {
        QStringList names;
        QList<int> expected;
    } cases[] = {
        // Index order would put 要 (yao, 219) before 杨 (yang, 345).
        {{"叶", "要", "牛", "杨"}, {3, 4, 2, 1}},
        // 乔 is qiao (126): by index it would come first.
        {{"乔", "秦", "钱"}, {3, 1, 2}},
        {{"陈", "白", "安"}, {3, 2, 1}},
        // Digits before capitals before small letters, a blank-only name last.
        {{"   ", "b", "B", "7", "张"}, {5, 4, 3, 2, 1}},
    };
    for (const auto& row : cases) {
        manager.Reset();
        addNames(row.names);
        EXPECT_EQ(names(""), row.expected) << row.names.join(",").toStdString();
    }
}

TEST_F(Ranking, FullSpellingThenWholeNameThenEarlyThenLongMatches) {
    addNames({"张三丰", "张三", "李张三", "张山"});
    EXPECT_EQ(names("zs"), (QList<int>{2, 4, 1, 3}));
    EXPECT_EQ(names("zhangsan"), (QList<int>{2, 1, 3}));
}

TEST_F(Ranking, ResultsAndNumbersBehindEachOther) {
    manager.AddContact(1, "Tom 5 Lee", {"13800005555"});
    manager.AddContact(2, "李四", {"5"});
    manager.AddContact(3, "王五", {"15955550000", "18600001111"});
    manager.AddContact(4, "赵六", {});

    QList<int> nameMatch;
    QList<int> phoneMatch{99};
    // No function: a digit tests only the names that hold it; the numbers come separately.
    manager.Search("5", nullptr, nameMatch, &phoneMatch);
    EXPECT_EQ(nameMatch, QList<int>{1});
    EXPECT_EQ(phoneMatch, (QList<int>{2, 3}));

    // With the T9 function a digit tests every name.
    manager.SearchWithFunc(kT9, "5", nullptr, nameMatch, &phoneMatch);
    EXPECT_EQ(nameMatch, (QList<int>{2, 4, 1}));
    EXPECT_EQ(phoneMatch, QList<int>{3});

    // Blanks stay in the number query; names drop them.
    EXPECT_TRUE(phones("138 0").isEmpty());
    EXPECT_EQ(phones("1380"), QList<int>{1});
    EXPECT_EQ(names(" l s "), QList<int>{2});
    // Contacts that are name hits are not repeated among the numbers.
    EXPECT_EQ(phones("5555"), (QList<int>{1, 3}));
    EXPECT_EQ(phones("55555"), QList<int>{});

    // Blank-only query: nothing at all.
    manager.Search("   ", nullptr, nameMatch, &phoneMatch);
    EXPECT_TRUE(nameMatch.isEmpty());
    EXPECT_TRUE(phoneMatch.isEmpty());
    // No number list asked for: no number search.
    manager.Search("186", nullptr, nameMatch, nullptr);
    EXPECT_TRUE(nameMatch.isEmpty());
}

TEST_F(Ranking, LettersThroughTheFunctionFindNumbers) {
    manager.AddContact(1, "Tom", {"222"});
    EXPECT_EQ(phones("abc", kT9), QList<int>{1});
    EXPECT_TRUE(phones("abc").isEmpty());
}

TEST_F(Ranking, CandidateListsFollowTheFirstTypedCharacter) {
    addNames({"重庆", "张三", "Ｚoe", "ｚ", "   "});
    EXPECT_EQ(names("c"), QList<int>{1});
    EXPECT_EQ(names("z"), (QList<int>{2, 1, 3}));
    EXPECT_EQ(names("zq"), QList<int>{1});
    EXPECT_EQ(names("Ｚ"), QList<int>{}); // typed full-width is not folded
    // A blank-only name is only in the list of every contact.
    for (int list = 0; list <= kAllList; ++list) {
        bool found = false;
        FindSearchDataIndex(tree.iCachedHits[list], 5, &found);
        EXPECT_EQ(found, list == kAllList) << list;
    }
}
