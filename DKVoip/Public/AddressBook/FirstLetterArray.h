// SPDX-License-Identifier: GPL-3.0-or-later
// The first pinyin letter of every character from U+4E00 to U+9FA5, by which the address book
// files its contacts. Used on the main thread; constant, so safe from any thread.
#pragma once

constexpr char16_t kFirstLetterFirst = 0x4E00;
constexpr char16_t kFirstLetterLast = 0x9FA5;
constexpr int kFirstLetterCount = kFirstLetterLast - kFirstLetterFirst + 1;

// Index: code point - 0x4E00; lower-case "a" to "z" without "i", "u" and "v".
extern const char firstLetterArray[kFirstLetterCount + 1];
