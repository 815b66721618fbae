// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"

#include "DKVoip/Public/SearchCore/MultiPYinWords.h"
#include "DKVoip/Public/SearchCore/TreeSearch.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Shared.h"

#include <algorithm>
#include <memory>

using namespace searchcore;

namespace {

// The view does not copy: it is valid only while `text` lives unchanged. Calls such as
// view(joined(phones)) rely on the temporary lasting until the full expression ends.
std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

} // namespace

// Unit k is the digit key of letter "a" + k: "c" (k 2) gives "2", and "s" (k 18) gives "7".
const QString SearchCoreManager::kT9Function = QStringLiteral("22233344455566677778889999");

SearchCoreManager& SearchCoreManager::share() {
    // The factory reads the bundle's pinyin data file to build the instance handed to
    // platform::sharedOrMade.
    return platform::sharedOrMade<SearchCoreManager>([] {
        return std::make_unique<SearchCoreManager>(
            platform::Bundle::main().pathForResource("multipy_unicode", "dat"));
    });
}

// QChar(47) is "/", the mark that follows each number in the joined text.
SearchCoreManager::SearchCoreManager(const QString& dataFilePath) : separateWord(QChar(47)) {
    // The readings are loaded before any list is kept. The two functions kept here are the ones
    // PrepareSearch builds first-key lists for.
    LoadMultiPYinWords(&iSearchTree, dataFilePath);
    iSearchTree.iFirstKeyLists.keep(u"");
    iSearchTree.iFirstKeyLists.keep(view(kT9Function));
}

// {"123", "45"} gives "123/45/"; a contact without numbers gives the empty text.
QString SearchCoreManager::joined(const QStringList& phones) const {
    QString text;
    for (const QString& phone : phones)
        text += phone + separateWord;
    return text;
}

void SearchCoreManager::AddContact(int recordId, const QString& name, const QStringList& phones) {
    Tree_AddData(&iSearchTree, recordId, view(name), view(joined(phones)));
}

void SearchCoreManager::ReplaceContact(int recordId, const QString& name,
                                       const QStringList& phones) {
    Tree_ReplaceData(&iSearchTree, recordId, view(name), view(joined(phones)));
}

void SearchCoreManager::DeleteContact(int recordId) {
    Tree_DeleteData(&iSearchTree, recordId);
}

void SearchCoreManager::PrepareSearch() {
    iSearchTree.iFirstKeyLists.prepare(iSearchTree);
    iSearchTree.iNumberIndex.trim();
}

// matchFunction mirrors the function last given to the tree, so a repeat call with the same text
// costs nothing.
void SearchCoreManager::SetMatchFunction(const QString& function) {
    if (function == matchFunction)
        return;
    matchFunction = function;
    Tree_SetMatchFunction(&iSearchTree, view(function));
}

void SearchCoreManager::Search(const QString& query, const QList<int>* searchArray,
                               QList<int>& nameMatch, QList<int>* phoneMatch) {
    // An empty function is passed, so a plain Search also drops any function set before.
    SearchWithFunc(QString(), query, searchArray, nameMatch, phoneMatch);
}

void SearchCoreManager::SearchWithFunc(const QString& function, const QString& query,
                                       const QList<int>* searchArray, QList<int>& nameMatch,
                                       QList<int>* phoneMatch) {
    SetMatchFunction(function);
    SearchDefault(query, searchArray, nameMatch, phoneMatch);
}

void SearchCoreManager::SearchDefault(const QString& query, const QList<int>* searchArray,
                                      QList<int>& nameMatch, QList<int>* phoneMatch) {
    // The list form ranks into a local RankedHits, and toList then ranks every row.
    RankedHits ranked;
    SearchDefault(query, searchArray, ranked, phoneMatch);
    nameMatch = ranked.toList();
}

void SearchCoreManager::Search(const QString& query, const QList<int>* searchArray,
                               RankedHits& nameMatch, QList<int>* phoneMatch) {
    SearchWithFunc(QString(), query, searchArray, nameMatch, phoneMatch);
}

void SearchCoreManager::SearchWithFunc(const QString& function, const QString& query,
                                       const QList<int>* searchArray, RankedHits& nameMatch,
                                       QList<int>* phoneMatch) {
    SetMatchFunction(function);
    SearchDefault(query, searchArray, nameMatch, phoneMatch);
}

void SearchCoreManager::SearchDefault(const QString& query, const QList<int>* searchArray,
                                      RankedHits& nameMatch, QList<int>* phoneMatch) {
    nameMatch.clear();
    if (phoneMatch)
        phoneMatch->clear();
    // The tree takes a std::vector, so the candidate ids are copied in their given order. A null
    // pointer is passed when no list is given.
    std::vector<int> candidates;
    if (searchArray)
        candidates.assign(searchArray->begin(), searchArray->end());
    // The number hits go into a member vector whose memory is kept for the next keystroke. A null
    // pointer is passed when the caller wants no numbers.
    std::vector<int>& phones = iPhoneHits;
    Tree_SearchRanked(&iSearchTree, view(query), searchArray ? &candidates : nullptr, nameMatch,
                      phoneMatch ? &phones : nullptr);
    if (phoneMatch) {
        // Into the list's own memory (cleared above), which a screen's list keeps from one
        // keystroke to the next.
        phoneMatch->resize(static_cast<qsizetype>(phones.size()));
        std::copy(phones.begin(), phones.end(), phoneMatch->begin());
    }
}

// The tree writes into member buffers kept between rows. Their contents are then copied into the
// caller's lists, which are resized to fit. QString's QChar storage is 16-bit units, hence the
// cast to char16_t.
int SearchCoreManager::GetPinYin(int recordId, QString& pinYin, QList<int>& matchPos) {
    const int result = Tree_GetPinYin(&iSearchTree, recordId, iRowSpelling, iRowPositions);
    // Into the caller's own memory: a screen reads its rows into the same two lists.
    pinYin.resize(static_cast<qsizetype>(iRowSpelling.size()));
    std::copy(iRowSpelling.begin(), iRowSpelling.end(), reinterpret_cast<char16_t*>(pinYin.data()));
    matchPos.resize(static_cast<qsizetype>(iRowPositions.size()));
    std::copy(iRowPositions.begin(), iRowPositions.end(), matchPos.begin());
    return result;
}

// Both outputs are emptied first, so an id without a number match leaves them empty.
int SearchCoreManager::GetPhoneNum(int recordId, QStringList& phone, QList<QList<int>>& matchPos) {
    phone.clear();
    matchPos.clear();
    std::u16string phones;
    std::vector<int> positions;
    const int result = Tree_GetPhoneNum(&iSearchTree, recordId, phones, positions);
    ChangeToOranagePhones(phones, positions, phone, matchPos);
    return result;
}

// Example: phones "123/456/" with matchPos {5, 6}: rfind from 5 finds "/" at 3, so start is 4;
// find from 6 finds "/" at 7. The number is "456", with relative positions {1, 2}. Only one number
// is cut, the one from the first position's start to the last position's end.
void SearchCoreManager::ChangeToOranagePhones(const std::u16string& phones,
                                              const std::vector<int>& matchPos,
                                              QStringList& phoneArray,
                                              QList<QList<int>>& matchPosArray) const {
    if (matchPos.empty())
        return;
    const char16_t separator = separateWord.at(0).unicode();
    const size_t before = phones.rfind(separator, static_cast<size_t>(matchPos.front()));
    // With no separator before the first position, the number starts at 0.
    const size_t start = before == std::u16string::npos ? 0 : before + 1;
    size_t end = phones.find(separator, static_cast<size_t>(matchPos.back()));
    // With no separator after the last position, the number runs to the end of the text.
    if (end == std::u16string::npos)
        end = phones.size();
    phoneArray.append(QString::fromStdU16String(phones.substr(start, end - start)));
    QList<int> relative;
    for (const int position : matchPos)
        relative.append(position - static_cast<int>(start));
    matchPosArray.append(relative);
}

// Clearing matchFunction makes the cached text empty, the same as no function.
void SearchCoreManager::Reset() {
    FreeSearchTree(&iSearchTree);
    matchFunction.clear();
}

std::u16string SearchCoreManager::string_u2char(const QString& text) {
    return std::u16string(view(text));
}

// The list is emptied and then filled in index order, one GetValue per element.
void SearchCoreManager::ArrayToNSArray(const Array<int>& values, QList<int>& list) {
    list.clear();
    list.reserve(values.size);
    for (int k = 0; k < values.size; ++k)
        list.append(values.GetValue(k));
}
