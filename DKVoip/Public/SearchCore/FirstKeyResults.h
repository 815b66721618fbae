// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of recent one- and two-character queries the first-key lists do not answer (a
// capital, a character typed as itself), made since the records or readings last changed, per
// match function and text: a first keystroke, which would test most of the book, and a second,
// which extends the thousands of names the first left, then cost a copy, as does a keystroke
// that deletes back to them. What they hold stays within a memory budget, the least recently
// used going first. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/RankedHits.h"
#include "DKVoip/Public/SearchCore/TypedLevels.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace searchcore {

struct FirstKeyResult {
    TypedLevel level;                          // the matcher's level of the text's last character
    bool ranked = false;                       // whether `names` is made
    RankedHits names;                          // its first screenful ranked
    bool numbers = false;                      // whether `numberHits` is made
    std::vector<const SearchData*> numberHits; // by id, not name hits
    std::vector<int> numberIds;                // the same records' ids
};

class FirstKeyResults {
public:
    // Room for the results of a few prefixes over 10,000 contacts; over 50,000 the query in
    // hand's, so that the index, its first-key lists and what it keeps stay within 40 MB.
    static constexpr size_t kDefaultMemoryBudget = size_t{2} << 20;

    // The entry of `text` under `function`, made empty (level without hits) when new, and now
    // the most recently used; every entry goes when `recordsVersion` differs from the one they
    // were made in. Entries stay in place while others are made.
    FirstKeyResult& entry(uint64_t recordsVersion, const std::u16string& function,
                          std::u16string_view text, bool* made);
    // Drops the least recently used entries while they hold more than the budget in all; the
    // `keep` most recently used stay whatever they hold.
    void trim(size_t keep);
    void setMemoryBudget(size_t bytes) { memoryBudget_ = bytes; }
    size_t memoryBudget() const { return memoryBudget_; }
    void clear();
    size_t size() const { return byUse_.size(); }
    // Bytes held by the entries, their lists included, for measuring the cost of keeping them.
    size_t memoryUsed() const;

private:
    struct Kept {
        std::u16string function;
        std::u16string text;
        FirstKeyResult result;
        size_t bytes = 0;     // as last counted
        bool counted = false; // false while used since then; these lead `byUse_`
    };
    static size_t bytesOf(const Kept& kept);

    size_t memoryBudget_ = kDefaultMemoryBudget;
    uint64_t recordsVersion_ = 0;
    std::list<Kept> byUse_; // most recently used first
    // By function and text, both the entry's own.
    std::map<std::pair<std::u16string_view, std::u16string_view>, std::list<Kept>::iterator>
        entries_;
    size_t countedBytes_ = 0; // the sum of `bytes`
};

} // namespace searchcore
