// SPDX-License-Identifier: GPL-3.0-or-later
// Matching a typed text against every candidate name one keystroke at a time, on the levels the
// index keeps (TypedLevels). The outcome for each name equals the depth-first matcher's (IsHit):
// the states of a level are kept in the order that matcher tries them, each reached by the
// first path it would take there. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/SearchTree.h"

namespace searchcore {

// The level of `query` (without blanks, not empty): reuses the levels of the longest typed
// prefix it shares with the last query, then extends them a character at a time, starting from
// the first character's kept level (made from its candidate list when new).
const TypedLevel& TypedMatch(SearchTree* tree, std::u16string_view query);
// The kept results of the one-character query `first`, its level made when new.
FirstKeyResult& FirstKey(SearchTree* tree, char16_t first);

} // namespace searchcore
