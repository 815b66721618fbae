// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchMatcher.h"

#include "DKVoip/Public/SearchCore/MultiPYinWords.h"
#include "SearchFixture.h"

#include <gtest/gtest.h>
#include <memory>

using namespace searchcore;
using namespace searchtest;

namespace {

// The fields of HitResult are checked per row. first and last index name characters, where plain
// blanks are not counted but '-' and U+3000 are. full means the whole spelling was typed. whole
// means every character was reached, as with "zs" or "j" for 给.
struct Expected {
    bool hit;
    int first;
    int last;
    bool full;
    bool whole;
};

// Each test gets its own tree loaded from the small fixture file, so no state is shared with
// SearchCoreManager.
class Matcher : public ::testing::Test {
protected:
    Matcher() { LoadMultiPYinWords(&tree, fixturePath("multipy_small.dat")); }

    // The function is set on every call, so a T9 row cannot carry over into the next row. The name
    // becomes record 1 and the query record 0 before IsHit compares them.
    HitResult hit(const QString& name, const QString& query, const char* function = "") {
        Tree_SetMatchFunction(&tree, u16(QString::fromLatin1(function)));
        const std::unique_ptr<SearchData> data(Text2SearchData(1, u16(name)));
        const std::unique_ptr<SearchData> typed(Text2SearchData(0, u16(query)));
        return IsHit(&tree, *data, *typed, false);
    }

    SearchTree tree;
};

} // namespace

// Typed letters must start a syllable and take a prefix of it, so "zhs" and "zsan" hit while
// "ang", "zan" and "zhangsn" miss. Latin letters match as one run across blanks, so "ml" hits but
// "tl" misses. Under T9, "9426" reaches only 张, and "9264" fits no syllable.
TEST_F(Matcher, NamesAgainstTypedTexts) {
    const struct {
        const char* name;
        const char* query;
        const char* function;
        Expected expected;
    } cases[] = {
        {"张 三", "z", "", {true, 0, 0, false, false}},
        {"张 三", "zs", "", {true, 0, 1, false, true}},
        {"张 三", "zhs", "", {true, 0, 1, false, true}},
        {"张 三", "zhangs", "", {true, 0, 1, false, true}},
        {"张 三", "zsan", "", {true, 0, 1, false, true}},
        {"张 三", "zhangsan", "", {true, 0, 1, true, true}},
        {"张 三", "ZhangSan", "", {true, 0, 1, true, true}},
        {"张 三", "san", "", {true, 1, 1, false, false}},
        {"张 三", "s", "", {true, 1, 1, false, false}},
        {"张 三", "ang", "", {false, 0, 0, false, false}},
        {"张 三", "zan", "", {false, 0, 0, false, false}},
        {"张 三", "zhangsn", "", {false, 0, 0, false, false}},
        {"张 三", "张", "", {true, 0, 0, false, false}},
        {"张 三", "张三", "", {true, 0, 1, false, true}},
        {"张 三", "z三", "", {true, 0, 1, false, true}},
        {"Tom Lee", "tom", "", {true, 0, 2, false, false}},
        {"Tom Lee", "ml", "", {true, 2, 3, false, false}},
        {"Tom Lee", "lee", "", {true, 3, 5, false, false}},
        {"Tom Lee", "o", "", {true, 1, 1, false, false}},
        {"Tom Lee", "tl", "", {false, 0, 0, false, false}},
        {"Tom Lee", "tomlee", "", {true, 0, 5, true, true}},
        {"王-五", "ww", "", {true, 0, 2, false, true}},
        {"王-五", "w-w", "", {true, 0, 2, false, true}},
        {"王-五", "wangwu", "", {true, 0, 2, true, true}},
        {"王\u3000五", "ww", "", {true, 0, 2, false, true}},
        {"安娜", "an", "", {true, 0, 1, false, true}},
        {"张三", "97", kT9, {true, 0, 1, false, true}},
        {"张三", "9426", kT9, {true, 0, 0, false, false}},
        {"张三", "9264", kT9, {false, 0, 0, false, false}},
        {"张三", "94267", kT9, {true, 0, 1, false, true}},
        {"Tom Lee", "866", kT9, {true, 0, 2, false, false}},
        {"重庆", "cq", "", {true, 0, 1, false, true}},
        {"重庆", "zq", "", {true, 0, 1, false, true}},
        {"\uFF3A\uFF33", "zs", "", {true, 0, 1, true, true}},
        {"\uFF5A", "z", "", {false, 0, 0, false, false}},
        {"   ", "z", "", {false, 0, 0, false, false}},
        {"李4", "l4", "", {true, 0, 1, false, true}},
        // The fixed syllables lack gei and shei: 给 is ji, 谁 is shui.
        {"给", "j", "", {true, 0, 0, false, true}},
        {"给", "g", "", {false, 0, 0, false, false}},
        {"谁", "shui", "", {true, 0, 0, true, true}},
        {"谁", "shei", "", {false, 0, 0, false, false}},
        // A typed character without readings matches one name character once.
        {"〇〇七", "〇〇〇", "", {false, 0, 0, false, false}},
        {"〇〇七", "〇〇七", "", {true, 0, 2, false, true}},
        {"〇〇〇", "〇〇〇", "", {true, 0, 2, true, true}},
        // Full-width digits stay themselves.
        {"\uFF11", "1", "", {false, 0, 0, false, false}},
    };
    // On a miss only hit is compared, since the other fields are checked only for hits.
    for (const auto& row : cases) {
        const HitResult result =
            hit(QString::fromUtf8(row.name), QString::fromUtf8(row.query), row.function);
        const Expected& e = row.expected;
        SCOPED_TRACE(std::string(row.name) + " / " + row.query);
        EXPECT_EQ(result.hit, e.hit);
        if (!e.hit)
            continue;
        EXPECT_EQ(result.first, e.first);
        EXPECT_EQ(result.last, e.last);
        EXPECT_EQ(result.full, e.full);
        EXPECT_EQ(result.whole, e.whole);
    }
}

// A hit preceded by 130 hyphens reports first 130 and last 131, so positions past the first 130
// characters are exact.
TEST_F(Matcher, AMatchStartingAtIndex130IsAMatch) {
    const QString name = QString(130, QChar(u'-')) + QStringLiteral("张三");
    const HitResult result = hit(name, "zs");
    EXPECT_TRUE(result.hit);
    EXPECT_EQ(result.first, 130);
    EXPECT_EQ(result.last, 131);
}

// 400 y's match all 400 characters. 401 y's cannot, because one name character takes at most one
// typed letter here. Under T9, 200 nines match 一 through y, but cannot reach the two characters of
// 张三.
TEST_F(Matcher, LongNamesAndQueriesGrowTheScratchSpace) {
    // 一 has four readings in the fixture file: 400 characters seed 1,600 positions.
    const QString name = QString(400, QChar(u'一'));
    EXPECT_TRUE(hit(name, "yyyy").hit);
    EXPECT_TRUE(hit(name, QString(400, QChar(u'y'))).hit);
    EXPECT_FALSE(hit(name, QString(401, QChar(u'y'))).hit);
    EXPECT_TRUE(hit(name, QString(200, QChar(u'9')), kT9).hit);
    EXPECT_FALSE(hit(QStringLiteral("张三"), QString(200, QChar(u'9')), kT9).hit);
}

// A three-unit function maps only a, b and c to 2. "2z" equals "bz", but "29" misses because z
// keeps itself.
TEST_F(Matcher, MatchFunctionShorterOrLongerThanTheAlphabet) {
    // Only a-c are mapped: "b" and "2" agree, "z" stays itself.
    EXPECT_TRUE(hit("bz", "2z", "222").hit);
    EXPECT_FALSE(hit("bz", "29", "222").hit);
    // Units after the 26th are never used.
    EXPECT_TRUE(hit("zs", "97", "22233344455566677778889999XYZ").hit);
}
