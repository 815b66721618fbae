// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchMatcher.h"

#include "DKVoip/Public/SearchCore/PinYinTables.h"

#include <algorithm>

namespace searchcore {

namespace {

// Search positions are allocated 126 at a time.
constexpr int kPoolBlock = 126;

// The depth-first search's stack of positions, taken from the tree's pool by number.
class PathStack {
public:
    // stack_ is the tree's pointer vector, emptied here. count_ starts at 0, so each PathStack
    // reuses the pool's positions from the first one, overwriting the last search's.
    explicit PathStack(SearchTree* tree) : tree_(tree), stack_(tree->searchPosPtrArray) {
        stack_.clear();
    }

    // The position is the next pool entry, and its iPrev links back to the path, which describe
    // walks.
    void push(int character, int reading, int letter, int matchNum, const SearchPos* prev) {
        SearchPos* pos = GetSearchPos(tree_, count_++);
        pos->iPos = SearchPos::pack(character, reading, letter);
        pos->iMatchNum = matchNum;
        pos->iPrev = prev;
        stack_.push_back(pos);
    }

    // Every reading of name character `k` whose first letter matches `t` (one pass for a
    // character without readings); `onlyFirst` stops at the first.
    void pushStarts(int k, char16_t t, int matchNum, const SearchPos* prev, bool onlyFirst) {
        const WordCode& wc = tree_->iNameCodes[k];
        // max(1, iCodeNum) gives a character without readings one pass with reading 0.
        const int passes = std::max(1, wc.iCodeNum);
        for (int j = 0; j < passes; ++j) {
            if (IsMatch(*tree_, wc, j, 0, t)) {
                push(k, j, 0, matchNum, prev);
                if (onlyFirst)
                    return;
            }
        }
    }

    bool empty() const { return stack_.empty(); }
    const SearchPos* top() const { return stack_.back(); }
    void pop() { stack_.pop_back(); }

private:
    SearchTree* tree_;
    std::vector<const SearchPos*>& stack_;
    int count_ = 0;
};

HitResult describe(SearchTree* tree, const SearchPos* final, int n, bool trace) {
    HitResult result;
    result.hit = true;
    // The walk goes from the last matched position back to the first. The first position met for a
    // character holds its last matched letter, and result.first ends at the earliest character.
    result.last = final->character();
    bool fullSpelling = true;
    int previousCharacter = -1;
    for (const SearchPos* pos = final; pos; pos = pos->iPrev) {
        const int character = pos->character();
        if (character != previousCharacter) {
            // The last letter matched in this character.
            const WordCode& wc = tree->iNameCodes[character];
            if (!TypedToSyllableEnd(wc, pos->reading(), pos->letter()))
                fullSpelling = false;
            previousCharacter = character;
        }
        result.first = character;
    }
    // The match is whole when it spans characters 0 to n - 1, and full only if also every
    // character was typed to its syllable's end.
    result.whole = result.first == 0 && result.last == n - 1;
    result.full = result.whole && fullSpelling;
    if (trace) {
        tree->iMatchTrace.Reset();
        // The trace holds each position's packed iPos from the last match back to the first.
        for (const SearchPos* pos = final; pos; pos = pos->iPrev)
            tree->iMatchTrace.Append(pos->iPos);
    }
    return result;
}

} // namespace

// Each UTF-16 unit gets one WordCode.
void LoadCodes(const SearchTree& tree, std::u16string_view text, std::vector<WordCode>& codes) {
    codes.resize(text.size());
    for (size_t k = 0; k < text.size(); ++k)
        codes[k] = Word2Code(tree, text[k]);
}

SearchPos* GetSearchPos(SearchTree* tree, int k) {
    // The pool grows block by block until entry k exists. Blocks are only ever added, so pointers
    // taken earlier stay valid.
    while (k >= tree->searchPosMallocSize) {
        tree->searchPosMallocArray.push_back(std::make_unique<SearchPos[]>(kPoolBlock));
        tree->searchPosMallocSize += kPoolBlock;
    }
    return &tree->searchPosMallocArray[k / kPoolBlock][k % kPoolBlock];
}

HitResult IsHit(SearchTree* tree, const SearchData& data, const SearchData& query, bool trace) {
    const int n = data.iNameLen;
    const int m = query.iNameLen;
    // An empty name or query returns the default HitResult.
    if (n == 0 || m == 0)
        return {};
    // The name's codes are loaded on every call. The query's are cached under their text.
    LoadCodes(*tree, data.iName, tree->iNameCodes);
    if (tree->iQueryCodesText != query.iName) { // the same query is tested against many names
        LoadCodes(*tree, query.iName, tree->iQueryCodes);
        tree->iQueryCodesText = query.iName;
    }
    // Room for 4 * n stack pointers is made once per call.
    tree->searchPosPtrArray.reserve(4 * static_cast<size_t>(n));

    PathStack stack(tree);
    tree->iVisited.clear();
    // The starts are pushed from the last character to the first, so character 0 is on top and
    // tried first. A one-unit query needs only one start per character.
    for (int i = n - 1; i >= 0; --i)
        stack.pushStarts(i, query.iName[0], 1, nullptr, m == 1);

    while (!stack.empty()) {
        // A path that has matched all m query units is a hit. The stack is depth first, so the
        // first such path found is the one described.
        const SearchPos* s = stack.top();
        if (s->iMatchNum == m)
            return describe(tree, s, n, trace);
        stack.pop();
        // A state tried before failed then: its subtree cannot match now either.
        if (!tree->iVisited.insert(static_cast<uint64_t>(s->iPos) << 32 | s->iMatchNum))
            continue;
        // t and typed are the next query unit to match and its code.
        const char16_t t = query.iName[s->iMatchNum];
        const WordCode& typed = tree->iQueryCodes[s->iMatchNum];
        const int i = s->character();
        const int j = s->reading();
        const int p = s->letter();
        // Extending the current syllable; a letter run is always a prefix of one reading.
        if (!typed.hasReadings()) {
            const char16_t next = LetterOf(tree->iNameCodes[i], j, p + 1);
            if (next != 0 && CompareWord(*tree, next, t))
                stack.push(i, j, p + 1, s->iMatchNum + 1, s);
        }
        // Moving on to the next character is pushed last, so it is tried first.
        const int k = NextNameCharacter(tree->iNameCodes, i, typed);
        // Only a next character inside the name can start a reading.
        if (k < n)
            stack.pushStarts(k, t, s->iMatchNum + 1, s, false);
    }
    // No path matched every unit of the query.
    return {};
}

const Array<SearchData*>& SearchCachedHit(const SearchTree& tree, char16_t first) {
    // A character with readings picks the list of its first reading's first letter: "zhang" picks
    // 'z' - 'a', 25. A digit under a match function picks kAllList. Anything else picks IndexKey
    // of the unit.
    const WordCode wc = Word2Code(tree, first);
    if (wc.hasReadings())
        return tree.iCachedHits[PinYinCode[wc.iCodes[0]][0] - 'a'];
    if (wc.iWord >= u'0' && wc.iWord <= u'9' && !tree.iMatchFunc.empty())
        return tree.iCachedHits[kAllList];
    return tree.iCachedHits[IndexKey(wc.iWord)];
}

} // namespace searchcore
