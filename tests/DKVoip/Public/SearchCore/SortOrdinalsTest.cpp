// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SortOrdinals.h"

#include "DKVoip/Public/SearchCore/SearchData.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

using namespace searchcore;

namespace {

// Records whose sort keys are given, added to the ordinals in a chosen order; their numbers
// must always order as (sort key, id) does.
class Ordinals : public ::testing::Test {
protected:
    // ordinals writes each added record's iSortOrdinal. records owns the SearchData so the
    // pointers passed to ordinals stay valid until records is cleared.
    SortOrdinals ordinals;
    std::vector<std::unique_ptr<SearchData>> records;

    SearchData* make(int id, std::u16string key) {
        records.push_back(std::make_unique<SearchData>());
        records.back()->iId = id;
        records.back()->iSortKey = std::move(key);
        return records.back().get();
    }
    // Records marked kRemoved are left out. The rest are sorted by key, then id, and their
    // ordinals must strictly rise along that order and stay below 2^kBits. Their count must also
    // equal ordinals.size().
    void expectInKeyOrder() {
        std::vector<const SearchData*> listed;
        for (const auto& record : records) {
            if (record->iSortOrdinal != kRemoved)
                listed.push_back(record.get());
        }
        std::sort(listed.begin(), listed.end(), [](const SearchData* a, const SearchData* b) {
            return a->iSortKey != b->iSortKey ? a->iSortKey < b->iSortKey : a->iId < b->iId;
        });
        ASSERT_EQ(listed.size(), ordinals.size());
        for (size_t k = 1; k < listed.size(); ++k) {
            EXPECT_LT(listed[k - 1]->iSortOrdinal, listed[k]->iSortOrdinal) << k;
            EXPECT_LT(listed[k]->iSortOrdinal, uint64_t{1} << SortOrdinals::kBits);
        }
    }
    // The test sets kRemoved itself after calling remove, so a record is never removed twice or
    // checked afterwards.
    static constexpr uint64_t kRemoved = ~uint64_t{0};
};

} // namespace

TEST_F(Ordinals, OrderAsTheKeysWhateverTheOrderRecordsComeIn) {
    const struct {
        const char* name;
        int count;
        std::u16string (*key)(int k, int count);
    } cases[] = {
        // In order, each after the last; in reverse; all between the same two neighbours, so
        // that the room between them runs out again and again; equal keys, ordered by id.
        {"ascending", 5000, [](int k, int) { return std::u16string(1, char16_t(1 + k)); }},
        {"descending", 5000,
         [](int k, int count) { return std::u16string(1, char16_t(1 + count - k)); }},
        {"between two", 300,
         [](int k, int) {
             // Keys 1 and 3 come first. Record k then gets key 2 followed by k units of 0xFFFF;
             // for example, k = 2 gives 2, 0xFFFF, 0xFFFF. Each new key sorts above the previous
             // one and below 3, so every insertion lands in the same shrinking gap.
             return k < 2 ? std::u16string(1, char16_t(k == 0 ? 1 : 3))
                          : u"\x0002" + std::u16string(k, u'\xFFFF');
         }},
        {"equal keys", 2000, [](int, int) { return std::u16string(u"\x0100"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are cleared so each case starts from no records and no ordinals.
        ordinals.clear();
        records.clear();
        for (int k = 0; k < c.count; ++k)
            ordinals.add(make(k, c.key(k, c.count)));
        expectInKeyOrder();
    }
}

TEST_F(Ordinals, KeepTheirOrderWhileRecordsComeAndGo) {
    // The fixed seed makes each run identical. After the first 11 steps, about one step in three
    // removes a random record if it is still live. Keys of one to three equal units from 50 values
    // give many ties.
    std::mt19937 random(3);
    for (int k = 0; k < 3000; ++k) {
        if (k > 10 && random() % 3 == 0) {
            SearchData* gone = records[random() % records.size()].get();
            if (gone->iSortOrdinal != kRemoved) {
                ordinals.remove(gone);
                gone->iSortOrdinal = kRemoved;
            }
        }
        ordinals.add(make(k, std::u16string(1 + random() % 3, char16_t(1 + random() % 50))));
    }
    expectInKeyOrder();
}
