// SPDX-License-Identifier: GPL-3.0-or-later
// Every contact's number summary, and where its numbers are, in lists by id, and per digit and
// per pair of digits the entries whose numbers hold it. A number search over the whole book reads
// the entries of the query's rarest pair of digits (or, without one, scans the summaries alone) and
// reads a contact's numbers from one text instead of visiting every record. The lists follow
// each change of the records in place: a record stored again under its id takes back its
// entry, one with an id after every other is added at the end, a removed one leaves an empty
// entry (no number, no summary). Only a record added between others, or many empty entries,
// have the lists made afresh, at the next search. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/Array.h"
#include "DKVoip/Public/SearchCore/NumberMask.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace searchcore {

struct SearchData;

struct NumberEntry {
    uint32_t start = 0; // the joined numbers in NumberIndex::numbers()
    uint32_t length = 0;
    int id = 0;
    uint32_t record = 0;              // the record's SearchData::iPoolIndex
    const SearchData* data = nullptr; // none: the record was removed
};

class NumberIndex {
public:
    // A record stored (its numbers and summary made), or about to be freed.
    void add(SearchData* data);
    void remove(const SearchData* data);
    // Makes the lists afresh from `records` (by id) when a change left them behind, and tells
    // each record its entry.
    void refresh(const Array<SearchData*>& records);
    // Entry k's summary is summaries()[k]; an empty entry's holds nothing.
    const std::vector<NumberMask>& summaries() const { return summaries_; }
    // Holds every entry's summary (and some of removed entries'), so a pattern it cannot hold
    // no number holds.
    const NumberMask& everyNumber() const { return everyNumber_; }
    const std::vector<NumberEntry>& entries() const { return entries_; }
    // Entries as one bit each (entry k: bit k % 64 of word k / 64), and how many are set.
    struct EntrySet {
        std::vector<uint64_t> bits;
        size_t count = 0;
    };
    // The entries whose numbers hold the two digits `first` and `second`, and some whose
    // numbers did before their record was stored again.
    const EntrySet& holdingDigits(char16_t first, char16_t second) const {
        return withPair_[(first - u'0') * 10 + (second - u'0')];
    }
    // The same for the one digit `digit`.
    const EntrySet& holdingDigit(char16_t digit) const { return withDigit_[digit - u'0']; }
    // The entry of the record at pool place `record` (SearchData::iPoolIndex), for a record
    // stored and not removed since, once refreshed.
    uint32_t slotOf(uint32_t record) const { return slots_[record]; }
    std::u16string_view numbers(const NumberEntry& entry) const {
        return std::u16string_view(numbers_.data() + entry.start, entry.length);
    }
    // Gives back the room the lists grew into while the book was loaded.
    void trim();
    size_t memoryUsed() const {
        size_t bytes = summaries_.capacity() * sizeof(NumberMask) +
                       entries_.capacity() * sizeof(NumberEntry) +
                       numbers_.capacity() * sizeof(char16_t);
        for (const EntrySet& entries : withPair_)
            bytes += entries.bits.capacity() * sizeof(uint64_t);
        for (const EntrySet& entries : withDigit_)
            bytes += entries.bits.capacity() * sizeof(uint64_t);
        return bytes + slots_.capacity() * sizeof(uint32_t);
    }

private:
    void store(uint32_t slot, SearchData* data);
    void listDigits(uint32_t slot);

    bool behind_ = false;    // a change was not followed: make the lists afresh
    size_t emptied_ = 0;     // empty entries
    size_t unusedUnits_ = 0; // units of numbers_ no entry uses
    std::vector<NumberMask> summaries_;
    NumberMask everyNumber_;
    std::vector<NumberEntry> entries_;
    std::vector<char16_t> numbers_; // every record's joined numbers, one after another
    EntrySet withPair_[100];
    EntrySet withDigit_[10];
    std::vector<uint32_t> slots_; // by pool place
};

} // namespace searchcore
