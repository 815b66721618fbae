// SPDX-License-Identifier: GPL-3.0-or-later
// The naive peer of the contact search: each contact's spelling and initials (first readings)
// and their T9 digits made once; a search scans every contact for the typed text in them or in
// its numbers, puts the visible rows' hits in sort-key order and copies their spellings.
// Any one thread.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace searchcore {
struct SearchTree;
}

class NaiveSearch {
public:
    struct Contact {
        int id;
        QString name;
        QStringList phones;
    };
    struct Result {
        std::vector<std::u16string> rows; // spellings of the first rows
        int nameHits = 0;
        int numberHits = 0;
    };

    // `readings` gives each character's first reading and the sort keys.
    NaiveSearch(const searchcore::SearchTree& readings, const std::vector<Contact>& contacts);

    Result search(const std::u16string& typed, bool t9, int visibleRows) const;

private:
    struct Entry {
        int id = 0;
        std::u16string spelling, initials, t9Spelling, t9Initials, phones, sortKey;
    };
    std::vector<Entry> entries_;
};
