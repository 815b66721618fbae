// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/NumberPaste.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberPasteTest, WhatAPasteEnters) {
    const struct {
        QString pasted;
        QString entered; // null: refused
    } cases[] = {
        {"(021) 6234-5678", "02162345678"},
        {"+86 138 0013 8000", {}}, // becomes "+86 13800138000": never a whole integer
        {"+86", "+86"},            // too short to get the blank
        {"-5", "5"},               // the dash goes with the other separators
        {"+12345678901234567890123456789", "+12345678901234567890123456789"},
        {QStringLiteral("张三 138"), {}},
        {QStringLiteral("１３８"), {}}, // full-width digits
        {QString::fromUtf8("\xF0\x9F\x98\x80"
                           "123"),
         {}},
        {QStringLiteral("é123"), {}}, // two UTF-8 bytes: not refused outright, but not digits
        {"abc", {}},
        {"12\n3", {}},
        {"1 2\t3", {}},
        {"", {}},
        {"()- ", {}},
        {"+", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        const QString entered = NumberPaste::numberFrom(c.pasted);
        EXPECT_EQ(entered.isNull(), c.entered.isNull());
        EXPECT_EQ(entered, c.entered);
    }
}

} // namespace
