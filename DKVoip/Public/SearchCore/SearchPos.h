// SPDX-License-Identifier: GPL-3.0-or-later
// One matched letter or character on a match path, linked to the one matched before it.
// Main thread only.
#pragma once

namespace searchcore {

struct SearchPos {
    // (name character index << 6) | (reading index << 3) | letter index in the syllable
    int iPos = 0;
    int iMatchNum = 0; // query characters matched up to and including this one
    const SearchPos* iPrev = nullptr;

    static int pack(int character, int reading, int letter) {
        return (character << 6) | (reading << 3) | letter;
    }
    int character() const { return iPos >> 6; }
    int reading() const { return (iPos >> 3) & 7; }
    int letter() const { return iPos & 7; }
};

} // namespace searchcore
