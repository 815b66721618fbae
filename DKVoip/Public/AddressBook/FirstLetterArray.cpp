// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/AddressBook/FirstLetterArray.h"

// One letter per code point from 0x4E00 to 0x9FA5, 20902 in all, plus one more slot.
const char firstLetterArray[kFirstLetterCount + 1] =
#include "DKVoip/Public/AddressBook/FirstLetterArray.inc"
    ;
