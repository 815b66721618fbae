// SPDX-License-Identifier: GPL-3.0-or-later
// Texts a person would type to find one of the seeded contacts, each never handed out before in
// this process: the name's initials or the start of its spelling (first readings), from its
// first character or its given name, or a run of digits from one of its numbers; in T9 digits
// for the dial pad. Seeded, so every run types the same texts. Any one thread.
#pragma once

#include "bench/support/SeededContacts.h"

#include <QString>
#include <random>
#include <set>
#include <vector>

namespace searchcore {
struct SearchTree;
}

class TypedQueries {
public:
    // `readings` gives each character's first reading.
    TypedQueries(const searchcore::SearchTree& readings, const std::vector<SeededContact>& contacts,
                 bool t9, unsigned seed);

    // A text not handed out before by any TypedQueries of this process.
    QString next();

private:
    QString candidate();

    struct Spelt {
        QString initials;
        QString spelling;
        QString givenSpelling; // from the second character on
        QStringList numbers;
    };
    std::vector<Spelt> contacts_;
    bool t9_;
    std::mt19937 random_;
};
