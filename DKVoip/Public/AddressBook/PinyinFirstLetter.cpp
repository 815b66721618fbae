// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/AddressBook/PinyinFirstLetter.h"

#include "DKVoip/Public/AddressBook/FirstLetterArray.h"

QChar pinyinFirstLetter(char16_t unit) {
    if (unit >= kFirstLetterFirst && unit <= kFirstLetterLast)
        return QChar::fromLatin1(firstLetterArray[unit - kFirstLetterFirst]);
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'))
        return QChar(unit);
    return QChar(u'#');
}
