// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/TreeSearch.h"

#include "SearchFixture.h"

#include <gtest/gtest.h>

using namespace searchcore;
using namespace searchtest;

using Ranking = SearchFixture;

TEST_F(Ranking, EmptyQueryListsEveryContactBySyllableRank) {
    const struct {
        QStringList names;
        Ids expected;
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
    EXPECT_EQ(names("zs"), (Ids{2, 4, 1, 3}));
    EXPECT_EQ(names("zhangsan"), (Ids{2, 1, 3}));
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
    EXPECT_EQ(ids(nameMatch), Ids{1});
    EXPECT_EQ(ids(phoneMatch), (Ids{2, 3}));

    // With the T9 function a digit tests every name.
    manager.SearchWithFunc(kT9, "5", nullptr, nameMatch, &phoneMatch);
    EXPECT_EQ(ids(nameMatch), (Ids{2, 4, 1}));
    EXPECT_EQ(ids(phoneMatch), Ids{3});

    // Blanks stay in the number query; names drop them.
    EXPECT_TRUE(phones("138 0").empty());
    EXPECT_EQ(phones("1380"), Ids{1});
    EXPECT_EQ(names(" l s "), Ids{2});
    // Contacts that are name hits are not repeated among the numbers.
    EXPECT_EQ(phones("5555"), (Ids{1, 3}));
    EXPECT_EQ(phones("55555"), Ids{});

    // Blank-only query: nothing at all.
    manager.Search("   ", nullptr, nameMatch, &phoneMatch);
    EXPECT_TRUE(nameMatch.empty());
    EXPECT_TRUE(phoneMatch.empty());
    // No number list asked for: no number search.
    manager.Search("186", nullptr, nameMatch, nullptr);
    EXPECT_TRUE(nameMatch.empty());
}

TEST_F(Ranking, LettersThroughTheFunctionFindNumbers) {
    manager.AddContact(1, "Tom", {"222"});
    EXPECT_EQ(phones("abc", kT9), Ids{1});
    EXPECT_TRUE(phones("abc").empty());
}

TEST_F(Ranking, CandidateListsFollowTheFirstTypedCharacter) {
    addNames({"重庆", "张三", "Ｚoe", "ｚ", "   "});
    EXPECT_EQ(names("c"), Ids{1});
    EXPECT_EQ(names("z"), (Ids{2, 1, 3}));
    EXPECT_EQ(names("zq"), Ids{1});
    EXPECT_EQ(names("Ｚ"), Ids{}); // typed full-width is not folded
    // A blank-only name is only in the list of every contact.
    for (int list = 0; list <= kAllList; ++list) {
        bool found = false;
        FindSearchDataIndex(tree.iCachedHits[list], 5, &found);
        EXPECT_EQ(found, list == kAllList) << list;
    }
}

TEST_F(Ranking, EachKeystrokeFindsWhatAFreshSearchFinds) {
    const QStringList people = {"张三", "张山",    "章三丰", "重庆",  "行长", "Tom 13",
                                "单曾", "Ann Zhu", "赵六",   "曾 行", "13 Z", "王-五"};
    SearchCoreManager fresh(fixturePath("multipy_small.dat"));
    for (int k = 0; k < people.size(); ++k) {
        const QStringList numbers{QStringLiteral("1380000%1").arg(k, 4, 10, QChar(u'0'))};
        manager.AddContact(k + 1, people[k], numbers);
        fresh.AddContact(k + 1, people[k], numbers);
    }
    const struct {
        const char* typed;
        const char* function;
    } sequences[] = {{"zhangsan", ""},  {"13800001", ""}, {"z s", ""}, {"94267", kT9},
                     {"13800000", kT9}, {"chongq", ""},   {"xz", ""}};
    for (const auto& sequence : sequences) {
        const QString typed = QString::fromLatin1(sequence.typed);
        for (qsizetype keys = 1; keys <= typed.size(); ++keys) {
            QList<int> names;
            QList<int> numbers;
            manager.SearchWithFunc(sequence.function, typed.left(keys), nullptr, names, &numbers);
            QList<int> freshNames;
            QList<int> freshNumbers;
            fresh.SearchWithFunc(sequence.function, QString(), nullptr, freshNames, nullptr);
            fresh.SearchWithFunc(sequence.function, typed.left(keys), nullptr, freshNames,
                                 &freshNumbers);
            EXPECT_EQ(ids(names), ids(freshNames)) << typed.left(keys).toStdString();
            EXPECT_EQ(ids(numbers), ids(freshNumbers)) << typed.left(keys).toStdString();
        }
    }
}

TEST_F(Ranking, ChangesBetweenKeystrokesAreSeen) {
    manager.AddContact(1, "张三", {});
    EXPECT_EQ(names("z"), Ids{1});
    manager.AddContact(2, "张山", {});
    EXPECT_EQ(names("zs"), (Ids{1, 2}));
    manager.DeleteContact(1);
    EXPECT_EQ(names("zsh"), Ids{2});
    manager.ReplaceContact(2, "李四", {"1390"});
    EXPECT_TRUE(names("zsha").empty());
    EXPECT_EQ(phones("13"), Ids{2});
    EXPECT_EQ(phones("139"), Ids{2});
    EXPECT_EQ(phones("dw", kT9), Ids{2}); // "39"
}

TEST_F(Ranking, FullTiesStayInRecordIdOrderWhileTyping) {
    // Added in a scrambled order; every keystroke and the empty text list them by id.
    Ids expected;
    for (int k = 0; k < 100; ++k) {
        const int id = (k * 37) % 100 + 1;
        manager.AddContact(id, "张三", {});
        expected.push_back(k + 1);
    }
    manager.AddContact(101, "张三丰", {}); // ranks apart: a longer name
    const struct {
        const char* typed;
        const char* function;
    } keystrokes[] = {{"", ""},      {"z", ""}, {"zs", ""}, {"zhs", ""}, {"zhangsan", ""},
                      {"zhang", ""}, {"z", ""}, {"9", kT9}, {"94", kT9}, {"947", kT9}};
    for (const auto& keystroke : keystrokes) {
        Ids found = names(keystroke.typed, keystroke.function);
        found.erase(std::remove(found.begin(), found.end(), 101), found.end());
        EXPECT_EQ(found, expected) << keystroke.typed;
    }
}
