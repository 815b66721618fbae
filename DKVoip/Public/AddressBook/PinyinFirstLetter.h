// SPDX-License-Identifier: GPL-3.0-or-later
// The letter a contact's name files under. Any thread.
#pragma once

#include <QChar>

// U+4E00..U+9FA5: the first pinyin letter (lower case); an ASCII letter: itself; else "#".
QChar pinyinFirstLetter(char16_t unit);
