// SPDX-License-Identifier: GPL-3.0-or-later
// One character of the pinyin data file with its readings (at most 5). Main thread only.
#pragma once

namespace searchcore {

struct MultiPYinWord {
    static constexpr int kMaxCodes = 5;
    char16_t iWord = 0;
    int iCodeNum = 0;
    int iCodes[kMaxCodes] = {};
};

} // namespace searchcore
