// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/NumberMatch.h"
#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchMatcher.h"
#include "DKVoip/Public/SearchCore/SearchSort.h"
#include "SearchFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

using namespace searchcore;
using namespace searchtest;

namespace {

// Characters with several readings in the fixture file (重, 行, 单, 曾), common ones, Latin
// letters, digits and symbols.
const QString kParts = QStringLiteral("重行单曾张王李陈安娜长乐Tom-7·");

struct Outcome {
    Ids names;
    Ids phones;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "names";
    for (const int id : outcome.names)
        out << ' ' << id;
    out << " / numbers";
    for (const int id : outcome.phones)
        out << ' ' << id;
    return out;
}

// Searches as the screens do, keystroke after keystroke, on a book that changes between
// typings, against the plain matcher: every candidate of the first character tested on its
// own, the hits sorted by the ranking comparison, and a scan of every contact's numbers.
class IndexedSearch : public SearchFixture {
protected:
    std::mt19937 random{17};
    int nextId = 1;

    QString randomName() {
        QString name;
        for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k)
            name += kParts[static_cast<qsizetype>(random() % kParts.size())];
        if (random() % 8 == 0)
            name.insert(static_cast<qsizetype>(random() % name.size()), u' ');
        return name;
    }
    QStringList randomNumbers() {
        QStringList numbers;
        for (int k = static_cast<int>(random() % 3); k > 0; --k) {
            QString number;
            for (int digits = 4 + static_cast<int>(random() % 5); digits > 0; --digits)
                number += QChar(u'0' + static_cast<char16_t>(random() % 10));
            numbers.append(number);
        }
        return numbers;
    }
    // Ids in no order, so that id order, sort order and adding order differ.
    void addContact() {
        manager.AddContact((nextId++ * 389) % 2003, randomName(), randomNumbers());
    }
    int randomIndexedId() {
        return tree.SearchDataArray
            .GetValue(static_cast<int>(random() % tree.SearchDataArray.size))
            ->iId;
    }
    void changeBook() {
        switch (random() % 3) {
        case 0:
            addContact();
            break;
        case 1:
            manager.DeleteContact(randomIndexedId());
            break;
        default:
            manager.ReplaceContact(randomIndexedId(), randomName(), randomNumbers());
        }
    }

    // What a person types for a random contact: per character from a random one on, the
    // character itself (pinyin only) or the first letters of a random reading; keys for T9.
    QString spelling(bool t9) {
        const SearchData* data =
            tree.SearchDataArray.GetValue(static_cast<int>(random() % tree.SearchDataArray.size));
        QString typed;
        for (size_t i = random() % data->iName.size(); i < data->iName.size(); ++i) {
            const WordCode wc = Word2Code(tree, data->iName[i]);
            if (!wc.hasReadings() || (!t9 && random() % 6 == 0)) {
                typed += QChar(wc.iWord);
                continue;
            }
            const std::string syllable = PinYinCode[wc.iCodes[random() % wc.iCodeNum]];
            typed += QString::fromStdString(syllable.substr(0, 1 + random() % syllable.size()));
        }
        if (t9) {
            for (QChar& c : typed) {
                if (c.toLower() >= u'a' && c.toLower() <= u'z')
                    c = QChar::fromLatin1(kT9[c.toLower().unicode() - u'a']);
            }
        }
        return typed;
    }

    // A run of digits from a random contact's numbers, or a random one when it has none.
    QString numberPart() {
        const std::u16string& numbers =
            tree.SearchDataArray.GetValue(static_cast<int>(random() % tree.SearchDataArray.size))
                ->iPhones;
        if (numbers.size() < 4)
            return QStringLiteral("2580");
        const size_t start = random() % (numbers.size() - 3);
        return QString::fromStdU16String(numbers.substr(start, 3 + random() % 4)).remove(u'/');
    }

    static Outcome indexed(SearchCoreManager& searcher, const QString& typed,
                           const QString& function) {
        Outcome outcome;
        QList<int> nameMatch;
        QList<int> phoneMatch;
        searcher.SearchWithFunc(function, typed, nullptr, nameMatch, &phoneMatch);
        outcome.names = ids(nameMatch);
        outcome.phones = ids(phoneMatch);
        return outcome;
    }

    Outcome plain(const QString& typed) {
        Outcome outcome;
        const std::u16string text = u16(typed);
        const std::unique_ptr<SearchData> query(Text2SearchData(0, text));
        if (query->iNameLen == 0)
            return outcome;
        std::vector<SearchSort> hits;
        const Array<SearchData*>& candidates = SearchCachedHit(tree, query->iName[0]);
        for (int k = 0; k < candidates.size; ++k) {
            const SearchData* data = candidates.GetValue(k);
            const HitResult result = IsHit(&tree, *data, *query, false);
            if (!result.hit)
                continue;
            SearchSort hit;
            hit.iData = data;
            hit.iStart = result.first;
            hit.iEnd = result.last;
            hit.iFullSpell = result.full;
            hit.iWholeName = result.whole;
            hits.push_back(hit);
        }
        std::sort(hits.begin(), hits.end(),
                  [&](SearchSort& a, SearchSort& b) { return SearchSortCmp(tree, a, b) < 0; });
        for (const SearchSort& hit : hits)
            outcome.names.push_back(hit.iData->iId);
        const std::u16string number = NumberQuery(tree, text);
        for (int k = 0; k < tree.SearchDataArray.size; ++k) {
            const SearchData* data = tree.SearchDataArray.GetValue(k);
            if (!contains(outcome.names, data->iId) &&
                data->iPhones.find(number) != std::u16string::npos)
                outcome.phones.push_back(data->iId);
        }
        return outcome;
    }

    void expectSame(const QString& typed, const QString& function) {
        SCOPED_TRACE(typed.toStdString());
        const Outcome fast = indexed(manager, typed, function);
        EXPECT_EQ(fast, plain(typed));
    }
};

} // namespace

TEST_F(IndexedSearch, EveryKeystrokeDeletionAndBookChangeAsThePlainMatcher) {
    for (int k = 0; k < 300; ++k)
        addContact();
    // The dial pad (T9) and the contacts list (pinyin) search the same book in turns; either
    // may type names or numbers.
    for (int session = 0; session < 400; ++session) {
        if (random() % 6 == 0)
            changeBook();
        const bool t9 = random() % 2 == 0;
        const QString function = t9 ? QString::fromLatin1(kT9) : QString();
        const QString spelt = random() % 4 == 0 ? numberPart() : spelling(t9);
        SCOPED_TRACE((t9 ? "T9 " : "pinyin ") + spelt.toStdString());
        QString typed;
        for (const QChar key : spelt) {
            typed += key;
            expectSame(typed, function);
            if (random() % 5 == 0) { // a slip, deleted again
                expectSame(typed + u'8', function);
                expectSame(typed, function);
            }
            if (random() % 9 == 0) { // back to the first key, then on again
                expectSame(typed.left(1), function);
                expectSame(typed, function);
            }
            if (HasFailure())
                return;
        }
    }
}

// A book changed in every way (added below and above the other ids, removed, stored again with
// other names and longer or shorter numbers), each change followed by first keys never typed
// since, on both pads, and by two keys of a number, against the plain matcher.
TEST_F(IndexedSearch, NeverTypedFirstKeysAfterEveryBookChangeAsThePlainMatcher) {
    for (int k = 0; k < 400; ++k)
        addContact();
    const QString keys = QStringLiteral("0123456789*#");
    const QString letters = QStringLiteral("azszwlct-7");
    for (int change = 0; change < 60; ++change) {
        changeBook();
        SCOPED_TRACE(change);
        for (const QChar key : keys)
            expectSame(QString(key), QString::fromLatin1(kT9));
        for (const QChar letter : letters)
            expectSame(QString(letter), QString());
        expectSame(numberPart().left(2), QString::fromLatin1(kT9));
        if (HasFailure())
            return;
    }
}

// First keys answered from the lists kept per match function, and second keys made from those
// lists, while the book changes in every way, three functions take turns (the lists of two are
// kept, the third's made afresh), and contacts come that each sort just before the last, so
// that the sort places the lists rank by are numbered afresh again and again.
TEST_F(IndexedSearch, ListedFirstKeysFollowBookChangesFunctionsAndRenumbering) {
    for (int k = 0; k < 200; ++k)
        addContact();
    const QString functions[] = {QString::fromLatin1(kT9), QString(),
                                 QStringLiteral("zyxwvutsrqponmlkjihgfedcba")};
    const QString keys = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    manager.AddContact(4999, QStringLiteral("阿"), {});
    const uint64_t renumberedBefore = tree.iSortOrdinals.renumberings();
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Each sorts after 阿 and just before the last one: the room between their places
        // halves each time.
        for (int k = 0; k < 4; ++k) {
            const int added = 4 * round + k;
            manager.AddContact(5000 + added, QStringLiteral("阿%1").arg(9000 - added),
                               randomNumbers());
        }
        // Contacts listed before their places were numbered afresh go and come back.
        for (int k = 0; k < 5; ++k)
            manager.ReplaceContact(randomIndexedId(), randomName(), randomNumbers());
        changeBook();
        const QString& function = functions[round % std::size(functions)];
        for (const QChar key : keys) {
            expectSame(QString(key), function);
            expectSame(QString(key) + keys[static_cast<qsizetype>(random() % keys.size())],
                       function);
        }
        if (HasFailure())
            return;
    }
    EXPECT_GE(tree.iSortOrdinals.renumberings(), renumberedBefore + 2);
}

// The screens' first-key lists made when the book is loaded, before any keystroke; a reload
// changing more contacts than are followed one by one drops them, and they are made again
// (at the next preparation, or at a first key typed before it); every first key and a second
// after it as the plain matcher.
TEST_F(IndexedSearch, PreparedFirstKeysBeforeTheFirstKeystrokeAndAfterReloads) {
    const QString functions[] = {QString::fromLatin1(kT9), QString()};
    const QString keys = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    const auto expectEveryFirstKey = [&] {
        for (const QString& function : functions) {
            for (const QChar key : keys) {
                expectSame(QString(key), function);
                expectSame(QString(key) + keys[static_cast<qsizetype>(random() % keys.size())],
                           function);
            }
        }
    };
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        if (load == 2)
            manager.Reset();
        for (int k = 0; k < 300; ++k) {
            if (load == 1)
                manager.ReplaceContact(randomIndexedId(), randomName(), randomNumbers());
            else
                addContact();
        }
        manager.PrepareSearch();
        const size_t prepared = tree.iFirstKeyLists.memoryUsed();
        EXPECT_GT(prepared, 0u);
        expectEveryFirstKey();
        EXPECT_EQ(tree.iFirstKeyLists.memoryUsed(), prepared); // nothing made at a keystroke
        for (int k = 0; k < 300; ++k)
            changeBook();
        expectEveryFirstKey(); // made at the first key, no preparation since
        if (HasFailure())
            return;
    }
}

// Two keys after a book of names of every kind changed in every way, the second of every kind
// (letters, capitals, digits, a symbol passed over or matched, a character with readings, a
// full-width letter, half an astral character), and numbers, as an index made afresh from the
// same book and as the plain matcher: what the first keys' lists keep of each name for the
// second key, and the number index's digit pairs, follow each change.
TEST_F(IndexedSearch, TwoKeysAfterBookChangesAsAFreshIndex) {
    for (int k = 0; k < 300; ++k)
        addContact();
    // Names the random parts do not make, filed before every other id (numbers made afresh,
    // candidates put in id order across the sign) and changed with the others.
    const QString kinds[] = {
        kParts + kParts + kParts, // over 50 characters, readings to the end
        QStringLiteral("-·!_"),   // symbols only
        QString(),
        QStringLiteral("😀安娜😀"),     // astral characters beside readings
        QStringLiteral("ＡＴａ１张"), // full-width letters and digit
        QStringLiteral("TOM 7Zhang"), // capitals, a digit and a blank
    };
    for (int k = 0; k < static_cast<int>(std::size(kinds)); ++k)
        manager.AddContact(-1 - k, kinds[k], randomNumbers());
    const QString functions[] = {QString::fromLatin1(kT9), QString()};
    const QString firstKeys = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    const QString secondKeys = QStringLiteral("0279adhgmotz-·重长ＴＡT!\xD83D");
    manager.PrepareSearch();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        for (int k = 0; k < 40; ++k)
            changeBook();
        SearchCoreManager fresh(fixturePath("multipy_small.dat"));
        for (int k = 0; k < tree.SearchDataArray.size; ++k) {
            const SearchData* data = tree.SearchDataArray.GetValue(k);
            fresh.AddContact(
                data->iId, QString::fromStdU16String(data->iName),
                QString::fromStdU16String(data->iPhones).split(u'/', Qt::SkipEmptyParts));
        }
        fresh.PrepareSearch();
        for (const QString& function : functions) {
            for (const QChar first : firstKeys) {
                for (const QChar second : secondKeys) {
                    const QString typed = QString(first) + second;
                    SCOPED_TRACE(typed.toStdString());
                    const Outcome found = indexed(manager, typed, function);
                    EXPECT_EQ(found, indexed(fresh, typed, function));
                    EXPECT_EQ(found, plain(typed));
                }
            }
            const QString number = numberPart();
            EXPECT_EQ(indexed(manager, number, function), indexed(fresh, number, function));
        }
        if (HasFailure())
            return;
    }
}

// A book whose names match too many pairs of keys (long names, past a small book's size) keeps
// no two-key lists, whether it was loaded so or grew so; its second and third keys still find
// what the plain matcher finds.
TEST_F(IndexedSearch, LongNamesKeepNoTwoKeyListsAndSearchAsThePlainMatcher) {
    const QString characters = QStringLiteral("张王李陈安娜长乐重行单曾");
    const auto addLongName = [&] {
        QString name;
        for (int k = 0; k < 12; ++k)
            name += characters[static_cast<qsizetype>(random() % characters.size())];
        manager.AddContact((nextId++ * 389) % 20011, name, randomNumbers());
    };
    const struct {
        QString function;
        std::u16string twoKeys;
    } pads[] = {{QString::fromLatin1(kT9), u"94"}, {QString(), u"zh"}};
    const auto expectListed = [&](bool listed) {
        for (const auto& pad : pads) {
            manager.SetMatchFunction(pad.function);
            EXPECT_EQ(tree.iFirstKeyLists.listsPairs(tree, pad.twoKeys), listed);
            for (int text = 0; text < 10; ++text) {
                const QString spelt = spelling(!pad.function.isEmpty());
                for (qsizetype keys = 1; keys <= std::min<qsizetype>(spelt.size(), 4); ++keys)
                    expectSame(spelt.left(keys), pad.function);
            }
        }
    };
    // Grown so: short names first, which keep the lists, then long ones.
    for (int k = 0; k < 1100; ++k)
        addContact();
    manager.PrepareSearch();
    expectListed(true);
    for (int k = 0; k < 1100; ++k)
        addLongName();
    expectListed(false);
    // Loaded so.
    manager.Reset();
    for (int k = 0; k < 1100; ++k)
        addLongName();
    manager.PrepareSearch();
    expectListed(false);
}
