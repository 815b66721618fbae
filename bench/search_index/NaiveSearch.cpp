// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/search_index/NaiveSearch.h"

#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchData.h"
#include "DKVoip/Public/SearchCore/SearchSort.h"
#include "DKVoip/Public/SearchCore/SearchTree.h"

#include <algorithm>
#include <memory>

using namespace searchcore;

namespace {

const char* const kT9 = "22233344455566677778889999";

std::u16string t9Digits(const std::u16string& letters) {
    std::u16string digits = letters;
    for (char16_t& c : digits) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(kT9[c - u'a']);
    }
    return digits;
}

char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

} // namespace

NaiveSearch::NaiveSearch(const SearchTree& readings, const std::vector<Contact>& contacts) {
    entries_.reserve(contacts.size());
    for (const Contact& contact : contacts) {
        // Text2SearchData gives an owned record whose iName is walked one character at a time.
        // Each character adds exactly one letter to the initials and one or more to the spelling.
        // For example, characters read as "li" and "ming" give initials "lm" and spelling
        // "liming".
        const std::unique_ptr<SearchData> data(
            Text2SearchData(contact.id, contact.name.toStdU16String()));
        Entry entry;
        entry.id = contact.id;
        for (const char16_t c : data->iName) {
            const WordCode wc = Word2Code(readings, c);
            if (wc.hasReadings()) {
                // Only the first reading, iCodes[0], is used; any other readings are ignored.
                const char* syllable = PinYinCode[wc.iCodes[0]];
                entry.initials.push_back(static_cast<char16_t>(syllable[0]));
                for (const char* letter = syllable; *letter; ++letter)
                    entry.spelling.push_back(static_cast<char16_t>(*letter));
            } else {
                // A character with no reading stands as itself in both strings, lowered only if it
                // is ASCII A to Z.
                entry.initials.push_back(lower(wc.iWord));
                entry.spelling.push_back(lower(wc.iWord));
            }
        }
        entry.t9Spelling = t9Digits(entry.spelling);
        entry.t9Initials = t9Digits(entry.initials);
        // The numbers are joined with '/' into one string, so a single find covers all of them.
        entry.phones = contact.phones.join('/').toStdU16String();
        entry.sortKey = getSortString(readings, *data);
        entries_.push_back(std::move(entry));
    }
}

NaiveSearch::Result NaiveSearch::search(const std::u16string& typed, bool t9,
                                        int visibleRows) const {
    std::u16string query;
    // The query is lowered the same way as the stored strings. In T9 mode it is then turned into
    // digits, so it can be compared with t9Initials and t9Spelling.
    for (const char16_t c : typed)
        query.push_back(lower(c));
    if (t9)
        query = t9Digits(query);
    Result result;
    std::vector<const Entry*> hits;
    for (const Entry& entry : entries_) {
        const std::u16string& initials = t9 ? entry.t9Initials : entry.initials;
        const std::u16string& spelling = t9 ? entry.t9Spelling : entry.spelling;
        // A contact that matches by name is never counted in numberHits as well. An empty query
        // matches every contact by name, because find of an empty string returns 0.
        if (initials.find(query) != std::u16string::npos ||
            spelling.find(query) != std::u16string::npos)
            hits.push_back(&entry);
        else if (entry.phones.find(query) != std::u16string::npos)
            ++result.numberHits;
    }
    // Only the rows on the screen are put in order.
    result.nameHits = static_cast<int>(hits.size());
    // When there are fewer hits than visible rows, every hit is ordered.
    const auto shown = hits.begin() + std::min<int>(visibleRows, result.nameHits);
    // Contacts with equal sortKey are ordered by id, so the visible rows come out the same on
    // every run. Past `shown`, the hits are left in no particular order.
    std::partial_sort(hits.begin(), shown, hits.end(), [](const Entry* a, const Entry* b) {
        return a->sortKey != b->sortKey ? a->sortKey < b->sortKey : a->id < b->id;
    });
    for (auto hit = hits.begin(); hit != shown; ++hit)
        result.rows.push_back((*hit)->spelling);
    return result;
}
