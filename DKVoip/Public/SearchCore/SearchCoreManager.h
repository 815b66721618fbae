// SPDX-License-Identifier: GPL-3.0-or-later
// The search front over the contact index: the address book feeds it, the dial pad (T9) and
// the contacts list (pinyin, characters, letters) query it. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/RankedHits.h"
#include "DKVoip/Public/SearchCore/SearchTree.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class SearchCoreManager {
public:
    // The dial pad's match function: letter "a" + k typed as the digit of its key.
    static const QString kT9Function;

    // The shared instance, reading the bundle's "multipy_unicode.dat"; a test may replace it
    // with platform::ScopedShared<SearchCoreManager>.
    static SearchCoreManager& share();
    // An empty index with the pinyin data file at `dataFilePath` (a file or a Qt resource).
    explicit SearchCoreManager(const QString& dataFilePath);

    // An id already indexed keeps its first name and numbers.
    void AddContact(int recordId, const QString& name, const QStringList& phones);
    void ReplaceContact(int recordId, const QString& name, const QStringList& phones);
    void DeleteContact(int recordId);
    // Makes what answers a first key of the screens' functions (none and kT9Function), so
    // that no keystroke waits for it: once the address book is loaded or read again.
    void PrepareSearch();
    // Letter "a" + k is compared as unit k of `function`; equal text: nothing; empty: none.
    void SetMatchFunction(const QString& function);

    // Both result lists are emptied first; without `phoneMatch` no number search is made.
    // `searchArray`, when given, lists the candidate ids in the order to test them.
    void Search(const QString& query, const QList<int>* searchArray, QList<int>& nameMatch,
                QList<int>* phoneMatch);
    void SearchWithFunc(const QString& function, const QString& query,
                        const QList<int>* searchArray, QList<int>& nameMatch,
                        QList<int>* phoneMatch);
    void SearchDefault(const QString& query, const QList<int>* searchArray, QList<int>& nameMatch,
                       QList<int>* phoneMatch);
    // The same with the name hits ranked as far as their rows are read, for a table that
    // shows a screenful of them.
    void Search(const QString& query, const QList<int>* searchArray,
                searchcore::RankedHits& nameMatch, QList<int>* phoneMatch);
    void SearchWithFunc(const QString& function, const QString& query,
                        const QList<int>* searchArray, searchcore::RankedHits& nameMatch,
                        QList<int>* phoneMatch);
    void SearchDefault(const QString& query, const QList<int>* searchArray,
                       searchcore::RankedHits& nameMatch, QList<int>* phoneMatch);

    // For a result of the last search: the name's pinyin and the matched letters' positions,
    // or the matching number and the matched digits' positions. 1, or 0 for an unknown id.
    int GetPinYin(int recordId, QString& pinYin, QList<int>& matchPos);
    int GetPhoneNum(int recordId, QStringList& phone, QList<QList<int>>& matchPos);

    // Empties the index and forgets the function; the data file's readings stay.
    void Reset();

    static std::u16string string_u2char(const QString& text);
    static void ArrayToNSArray(const searchcore::Array<int>& values, QList<int>& list);
    // Widens matched positions in the joined numbers to the one number that holds them.
    void ChangeToOranagePhones(const std::u16string& phones, const std::vector<int>& matchPos,
                               QStringList& phoneArray, QList<QList<int>>& matchPosArray) const;

    searchcore::SearchTree iSearchTree;
    const QString separateWord;
    QString matchFunction;

private:
    QString joined(const QStringList& phones) const;

    std::vector<int> iPhoneHits; // the last search's number hits, its memory kept for the next
    // The row GetPinYin read last, its memory kept for the next row.
    std::u16string iRowSpelling;
    std::vector<int> iRowPositions;
};
