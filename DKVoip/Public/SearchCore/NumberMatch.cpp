// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/NumberMatch.h"

#include "DKVoip/Public/SearchCore/SearchMatcher.h"

namespace searchcore {

// Each unit is replaced in place by FoldLetter's result, one unit for one, so the query keeps the
// typed text's length and every position in it.
std::u16string NumberQuery(const SearchTree& tree, std::u16string_view typed) {
    std::u16string query(typed);
    for (char16_t& c : query)
        c = FoldLetter(tree, c);
    return query;
}

bool IsMatchByKmp(SearchTree* tree, std::u16string_view text, std::u16string_view pattern,
                  std::vector<int>* positions) {
    if (text.empty())
        return false;
    const int m = static_cast<int>(pattern.size());
    if (m == 0)
        return true;
    // The failure table lives in the tree and is rebuilt only for a new pattern. failure[k] is the
    // length of the longest proper prefix of pattern[0..k] that is also its suffix; for "1212" it
    // is 0, 0, 1, 2.
    std::vector<int>& failure = tree->iKmpBuf;
    if (tree->iKmpPattern != pattern) { // a search tries one pattern on every number
        tree->iKmpPattern = pattern;
        failure.assign(m, 0);
        for (int k = 1, matched = 0; k < m; ++k) {
            while (matched > 0 && pattern[k] != pattern[matched])
                matched = failure[matched - 1];
            if (pattern[k] == pattern[matched])
                ++matched;
            failure[k] = matched;
        }
    }
    int matched = 0;
    // On a mismatch the match falls back along the failure table, so no text unit is read twice.
    // Only the first occurrence counts: text "31212" with pattern "1212" completes at end 4 and
    // appends positions 1, 2, 3, 4.
    for (int end = 0; end < static_cast<int>(text.size()); ++end) {
        while (matched > 0 && text[end] != pattern[matched])
            matched = failure[matched - 1];
        if (text[end] == pattern[matched])
            ++matched;
        if (matched == m) {
            if (positions) {
                for (int k = end - m + 1; k <= end; ++k)
                    positions->push_back(k);
            }
            return true;
        }
    }
    return false;
}

} // namespace searchcore
