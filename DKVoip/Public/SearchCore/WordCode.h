// SPDX-License-Identifier: GPL-3.0-or-later
// The readings of one name or query character: the character after normalisation and the
// syllable indexes of its readings. A view into constant tables; main thread only.
#pragma once

namespace searchcore {

struct WordCode {
    char16_t iWord = 0;
    int iCodeNum = 0;            // 0: no readings
    const int* iCodes = nullptr; // iCodeNum syllable indexes into PinYinCode

    bool hasReadings() const { return iCodeNum > 0; }
};

} // namespace searchcore
