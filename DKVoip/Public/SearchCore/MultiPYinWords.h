// SPDX-License-Identifier: GPL-3.0-or-later
// The pinyin data file: characters with several readings, read once into the tree's sorted
// table. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/SearchTree.h"

#include <QString>

namespace searchcore {

// Reads `path` (a file or a Qt resource) once per tree: a text of tokens, runs of "0"-"9" and
// "A"-"Z". A token of 0x1001 or more as hexadecimal names a character; a smaller one ending in
// a digit is a reading of the current character (the decimal digits after its last letter).
// Returns the number of characters in the table; a file that cannot be read leaves it empty
// and logs one warning.
int LoadMultiPYinWords(SearchTree* tree, const QString& path);
void ReleaseMultiPYinWords(SearchTree* tree);
// The data file's entry for `c`, or none.
const MultiPYinWord* FindIndexInMultiPYin(const SearchTree& tree, char16_t c);
void FreeWordCode(MultiPYinWord* word);

} // namespace searchcore
