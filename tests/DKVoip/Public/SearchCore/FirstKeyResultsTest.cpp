// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/FirstKeyResults.h"

#include "SearchFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace searchcore;
using namespace searchtest;

namespace {

const QString kFamilyNames = QStringLiteral("张王李陈刘杨赵黄周吴徐孙马朱胡郭何高林罗");
const QString kGivenNames = QStringLiteral("三四五六明华国伟芳娜丽强军平");
const QStringList kLatinNames = {"Tom", "Ann", "Zoe", "Max", "Ida", "Kurt", "Eve", "Otto"};

// The same book in two managers: the fixture's, whose kept results get a small budget, and
// `roomy`, which keeps all of them, so that every keystroke can be held against it.
class KeptResults : public SearchFixture {
protected:
    SearchCoreManager roomy{fixturePath("multipy_small.dat")};
    std::mt19937 random{5};

    QChar pick(const QString& from) { return from[static_cast<qsizetype>(random() % from.size())]; }
    void addBook(int count) {
        for (int id = 1; id <= count; ++id) {
            QString name = QString(pick(kFamilyNames)) + pick(kGivenNames);
            if (random() % 3 == 0)
                name = kLatinNames[static_cast<qsizetype>(random() % kLatinNames.size())] + u' ' +
                       name;
            const QStringList numbers{QString::number(13800000000LL + random() % 100000000)};
            manager.AddContact(id, name, numbers);
            roomy.AddContact(id, name, numbers);
        }
    }
    size_t roomyMost = 0; // the most `roomy` kept after a keystroke

    // One keystroke in both managers: the same names and numbers, and the fixture's kept
    // results within their budget unless only the query in hand's are left, which always stay.
    void keystroke(const char* function, const QString& typed) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(found(manager, function, typed), found(roomy, function, typed));
        const FirstKeyResults& kept = tree.iFirstKeys;
        EXPECT_TRUE(kept.memoryUsed() <= kept.memoryBudget() ||
                    kept.size() <= TypedLevels::kKeptLevels)
            << kept.memoryUsed() << " bytes in " << kept.size() << " entries";
        // The query in hand keeps its own, whatever the budget: its first two keys', but for
        // keys answered from the lists (a first key, or the first two).
        const std::u16string text = u16(typed);
        size_t own = std::min(text.size(), TypedLevels::kKeptLevels);
        if (tree.iFirstKeyLists.listsPairs(tree, text))
            own = 0;
        else if (FirstKeyLists::covers(tree, text[0]))
            --own;
        EXPECT_GE(kept.size(), own);
        roomyMost = std::max(roomyMost, roomy.iSearchTree.iFirstKeys.memoryUsed());
    }

    // Names and numbers found by one keystroke.
    static Ids found(SearchCoreManager& searcher, const char* function, const QString& typed) {
        QList<int> names;
        QList<int> numbers;
        searcher.SearchWithFunc(QString::fromLatin1(function), typed, nullptr, names, &numbers);
        Ids all = ids(names);
        all.push_back(-1);
        all.insert(all.end(), numbers.begin(), numbers.end());
        return all;
    }
};

} // namespace

TEST_F(KeptResults, StayWithinTheirBudgetWhileEveryTwoKeyPrefixIsTyped) {
    addBook(1500);
    const struct {
        const char* function;
        QString firstKeys;
        QString secondKeys;
    } pads[] = {{kT9, "0123456789", "0123456789"},
                {"", "abcdefghijklmnopqrstuvwxyz", "ahiou"},
                // Keys the lists do not answer: capitals and characters.
                {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "AHIOU"},
                {"", kFamilyNames, "ahiou"}};
    // A budget of a few entries, and none: only the query in hand keeps its results.
    constexpr size_t kSmallBudget = size_t{96} << 10;
    for (const size_t budget : {kSmallBudget, size_t{0}}) {
        SCOPED_TRACE(budget);
        tree.iFirstKeys.setMemoryBudget(budget);
        // The second round comes back to prefixes the first one's later typing pushed out.
        for (int round = 0; round < 2; ++round) {
            for (const auto& pad : pads) {
                for (const QChar first : pad.firstKeys) {
                    QChar previous = pad.secondKeys.back();
                    for (const QChar second : pad.secondKeys) {
                        // Two keys, a third, the last two typed over with the second key
                        // before, then deleted back to the first.
                        const QString two = QString(first) + second;
                        const QString over = QString(first) + previous;
                        previous = second;
                        for (const QString& typed :
                             {QString(first), two, two + first, over, QString(first)})
                            keystroke(pad.function, typed);
                        if (HasFailure())
                            return;
                    }
                }
            }
        }
    }
    // Without the budget the same typing keeps many times as much.
    EXPECT_GT(roomyMost, 8 * kSmallBudget);
    EXPECT_LE(roomyMost, FirstKeyResults::kDefaultMemoryBudget);
}

TEST(FirstKeyResults, KeepTheMostRecentlyUsedWhateverTheBudget) {
    FirstKeyResults kept;
    kept.setMemoryBudget(0);
    const std::u16string function;
    const auto made = [&](std::u16string_view text) {
        bool made = false;
        kept.entry(1, function, text, &made);
        return made;
    };
    made(u"a");
    made(u"ab");
    kept.trim(2);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_FALSE(made(u"a"));
    EXPECT_FALSE(made(u"ab"));
    // "a" is now the least recently used of the three.
    made(u"b");
    kept.trim(2);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_FALSE(made(u"ab"));
    EXPECT_FALSE(made(u"b"));
    EXPECT_TRUE(made(u"a"));
}
