// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/MultiPYinWords.h"

#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchLog.h"

#include <QFile>

namespace searchcore {

namespace {

constexpr qsizetype kChunkSize = 1024;
constexpr uint32_t kFirstCharacter = 0x1001;
// Token values saturate here: far above every character and reading, no overflow.
constexpr uint32_t kSaturated = 0x7FFFFFFF;

uint32_t shifted(uint32_t value, uint32_t base, uint32_t digit) {
    if (value > (kSaturated - digit) / base)
        return kSaturated;
    return value * base + digit;
}

int findWord(const Array<MultiPYinWord*>& table, char16_t c, bool* found) {
    return FindSorted(
        table, c, [](const MultiPYinWord* word) { return word->iWord; }, found);
}

// Streams tokens out of the file's bytes, across chunk borders, into the table.
class Parser {
public:
    explicit Parser(SearchTree* tree) : tree_(tree) {}

    void feed(const char* bytes, qsizetype count) {
        for (qsizetype k = 0; k < count; ++k) {
            const char c = bytes[k];
            if (c >= '0' && c <= '9') {
                hex_ = shifted(hex_, 16, c - '0');
                tail_ = shifted(tail_, 10, c - '0');
                inToken_ = true;
                endsInDigit_ = true;
            } else if (c >= 'A' && c <= 'Z') {
                hex_ = shifted(hex_, 16, c - 'A' + 10);
                tail_ = 0;
                inToken_ = true;
                endsInDigit_ = false;
            } else {
                endToken();
            }
        }
    }

    void finish() {
        endToken();
        closeEntry();
    }

private:
    void endToken() {
        if (!inToken_)
            return;
        if (hex_ >= kFirstCharacter)
            openEntry(hex_);
        else if (endsInDigit_)
            addReading(tail_);
        inToken_ = false;
        hex_ = 0;
        tail_ = 0;
    }

    void openEntry(uint32_t code) {
        closeEntry();
        if (code > 0xFFFF)
            return; // not a UTF-16 unit: ignored with its readings
        const auto c = static_cast<char16_t>(code);
        bool found = false;
        const int index = findIndex(c, &found);
        if (found)
            return; // a repeated character is ignored with its readings
        current_ = new MultiPYinWord;
        current_->iWord = c;
        tree_->iMultiPyCodeSorted.Insert(current_, index);
    }

    // An entry that got no usable reading would hide the character's own reading.
    void closeEntry() {
        if (current_ && current_->iCodeNum == 0) {
            bool found = false;
            tree_->iMultiPyCodeSorted.Remove(findIndex(current_->iWord, &found));
            FreeWordCode(current_);
        }
        current_ = nullptr;
    }

    void addReading(uint32_t syllable) {
        if (!current_ || current_->iCodeNum == MultiPYinWord::kMaxCodes)
            return;
        if (syllable >= kSyllableCount || syllable == kEmptySyllable)
            return;
        current_->iCodes[current_->iCodeNum++] = static_cast<int>(syllable);
    }

    int findIndex(char16_t c, bool* found) const {
        return findWord(tree_->iMultiPyCodeSorted, c, found);
    }

    SearchTree* tree_;
    MultiPYinWord* current_ = nullptr;
    bool inToken_ = false;
    bool endsInDigit_ = false;
    uint32_t hex_ = 0;
    uint32_t tail_ = 0;
};

// Every search looks characters up many times: one step instead of a binary search.
void indexByCharacter(SearchTree* tree) {
    tree->iQueryCodesText.clear();
    ++tree->iGeneration;
    tree->iMultiByCharacter.assign(kLastIndexed - kFirstIndexed + 1, nullptr);
    for (int k = 0; k < tree->iMultiPyCodeSorted.size; ++k) {
        const MultiPYinWord* word = tree->iMultiPyCodeSorted.GetValue(k);
        if (word->iWord >= kFirstIndexed && word->iWord <= kLastIndexed)
            tree->iMultiByCharacter[word->iWord - kFirstIndexed] = word;
    }
    RefreshRecordReadings(tree);
}

} // namespace

int LoadMultiPYinWords(SearchTree* tree, const QString& path) {
    if (tree->iIsMultiPYinWordsLoaded)
        return tree->iMultiPyCodeSorted.size;
    tree->iIsMultiPYinWordsLoaded = true;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSearch) << "pinyin data file unreadable, single readings only:" << path;
        return 0;
    }
    Parser parser(tree);
    char chunk[kChunkSize];
    for (;;) {
        const qint64 count = file.read(chunk, kChunkSize);
        if (count < 0) {
            qCWarning(lcSearch) << "pinyin data file read error:" << path << file.errorString();
            break;
        }
        if (count == 0)
            break;
        parser.feed(chunk, count);
    }
    parser.finish();
    indexByCharacter(tree);
    return tree->iMultiPyCodeSorted.size;
}

void ReleaseMultiPYinWords(SearchTree* tree) {
    for (int k = 0; k < tree->iMultiPyCodeSorted.size; ++k)
        FreeWordCode(tree->iMultiPyCodeSorted.GetValue(k));
    tree->iMultiPyCodeSorted.Reset();
    tree->iMultiByCharacter.clear();
    tree->iQueryCodesText.clear();
    ++tree->iGeneration;
    tree->iIsMultiPYinWordsLoaded = false;
    RefreshRecordReadings(tree);
}

const MultiPYinWord* FindIndexInMultiPYin(const SearchTree& tree, char16_t c) {
    if (!tree.iMultiByCharacter.empty() && c >= kFirstIndexed && c <= kLastIndexed)
        return tree.iMultiByCharacter[c - kFirstIndexed];
    bool found = false;
    const int index = findWord(tree.iMultiPyCodeSorted, c, &found);
    return found ? tree.iMultiPyCodeSorted.GetValue(index) : nullptr;
}

void FreeWordCode(MultiPYinWord* word) {
    delete word;
}

} // namespace searchcore
