// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Libs/ZLHMAC_SHA1/ZLHMAC_SHA1.h"

#include <gtest/gtest.h>

// hmacSha1 takes a key and a text and returns the 20-byte digest as base64: 28 characters ending
// in one "=". The Chinese key and text check that both strings are hashed as UTF-8 bytes.
TEST(ZLHMAC_SHA1, KnownAnswers) {
    struct Case {
        const char* key;
        const char* text;
        const char* base64;
    };
    const Case cases[] = {
        {"key", "The quick brown fox jumps over the lazy dog", "3nybhbi3iqa8ino29wqQcBydtNk="},
        {"test-key-ios_login", "170000000000010003", "lJVnNy+trokef45R+APFmgRxlXk="},
        {"test-key-ios_login", "170000000000010004", "/3mHGkNUYgHXKkOHL3TUYzWa3mA="},
        // RFC 2202 case 2; and UTF-8 for texts beyond ASCII.
        {"Jefe", "what do ya want for nothing?", "7/zfauXrL6LSdBbV8YTfnCWafHk="},
        {"密钥", "拨号", "1fC/9sJxvusCMcXkWWW2b2MXEAM="},
    };
    // Each failure message names the key and text of the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(ZLHMAC_SHA1::hmacSha1(QString::fromUtf8(c.key), QString::fromUtf8(c.text)),
                  QString::fromLatin1(c.base64))
            << c.key << " / " << c.text;
}
