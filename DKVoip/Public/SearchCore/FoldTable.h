// SPDX-License-Identifier: GPL-3.0-or-later
// How typed and name letters compare: units below 0x80 with "A"-"Z" folded to "a"-"z", then
// letter "a" + k replaced by unit k of a match function. Any thread.
#pragma once

#include <string_view>

namespace searchcore {

using FoldTable = char16_t[128];
void MakeFoldTable(std::u16string_view function, FoldTable& folded);

} // namespace searchcore
