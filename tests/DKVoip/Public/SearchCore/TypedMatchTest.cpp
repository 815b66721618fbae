// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/TypedMatch.h"

#include "DKVoip/Public/SearchCore/MultiPYinWords.h"
#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchMatcher.h"
#include "SearchFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

using namespace searchcore;
using namespace searchtest;

namespace {

// Readings that share first letters and keys and that are prefixes of one another (dai and
// da, nei, ne, nai and na...), so that the order the matcher tries them in decides its result.
const char* const kAmbiguousReadings =
    "5927 55 54\n5BB6 128 123\n7EA2 94 113\n90A3 204 203 199 198\n884C 336 107 112\n"
    "957F 369 31\n";

// Names of such characters, Latin letters, digits and symbols, and typed texts that go
// forward, delete back and start over, as a person types; every level must find the names,
// places and flags that the depth-first matcher finds for the same text.
class TypedMatchAgainstMatcher : public ::testing::Test {
protected:
    TypedMatchAgainstMatcher() {
        const QString path = dir.filePath("multipy.dat");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kAmbiguousReadings);
        file.close();
        LoadMultiPYinWords(&tree, path);
        const QString parts = QStringLiteral("大家红那行长王陆毅安-7Ab·");
        std::mt19937 random(11);
        for (int id = 1; id <= 300; ++id) {
            QString name;
            const int length = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < length; ++k)
                name += parts[static_cast<qsizetype>(random() % parts.size())];
            Tree_AddData(&tree, id, u16(name), u"");
        }
    }

    void expectSameAsMatcher(const std::u16string& typed) {
        const TypedLevel& level = TypedMatch(&tree, typed);
        const std::unique_ptr<SearchData> query(Text2SearchData(0, typed));
        size_t next = 0;
        // Only the first typed character's candidates are tested.
        const Array<SearchData*>& candidates = SearchCachedHit(tree, typed[0]);
        for (int k = 0; k < candidates.size; ++k) {
            const SearchData* data = candidates.GetValue(k);
            const HitResult expected = IsHit(&tree, *data, *query, false);
            const bool listed = next < level.hits.size() && level.hits[next].data == data;
            ASSERT_EQ(listed, expected.hit) << QString::fromStdU16String(data->iName).toStdString();
            if (!listed)
                continue;
            const TypedHit& hit = level.hits[next++];
            EXPECT_EQ(hit.first, expected.first);
            EXPECT_EQ(hit.last, expected.last);
            EXPECT_EQ(hit.full, expected.full);
            EXPECT_EQ(hit.whole, expected.whole);
        }
        EXPECT_EQ(next, level.hits.size());
    }

    // What a person might type for a random contact: per character from a random one on, the
    // character itself or the first letters of a random reading.
    std::u16string spelling(std::mt19937& random) {
        const SearchData* data =
            tree.SearchDataArray.GetValue(static_cast<int>(random() % tree.SearchDataArray.size));
        std::u16string typed;
        for (size_t i = random() % data->iName.size(); i < data->iName.size(); ++i) {
            const WordCode wc = Word2Code(tree, data->iName[i]);
            if (!wc.hasReadings() || random() % 6 == 0) {
                typed += wc.iWord;
                continue;
            }
            const std::string syllable = PinYinCode[wc.iCodes[random() % wc.iCodeNum]];
            typed +=
                u16(QString::fromStdString(syllable.substr(0, 1 + random() % syllable.size())));
        }
        return typed;
    }

    QTemporaryDir dir;
    SearchTree tree;
};

} // namespace

TEST_F(TypedMatchAgainstMatcher, EveryKeystrokeAndDeletion) {
    std::mt19937 random(5);
    for (const char* function : {"", kT9}) {
        Tree_SetMatchFunction(&tree, u16(QString::fromLatin1(function)));
        for (int sequence = 0; sequence < 150; ++sequence) {
            const std::u16string spelt = spelling(random);
            std::u16string typed;
            for (const char16_t key : spelt) {
                typed += key;
                if (random() % 5 == 0) { // a slip, deleted again
                    typed += u'b';
                    expectSameAsMatcher(typed);
                    typed.pop_back();
                }
                SCOPED_TRACE(QString::fromStdU16String(typed).toStdString());
                expectSameAsMatcher(typed);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}
