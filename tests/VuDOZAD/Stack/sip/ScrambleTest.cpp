// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/Scramble.h"
#include "VuDOZAD/Stack/base/Status.h"

#include <gtest/gtest.h>

using namespace stack;

namespace {

// Wraps rc4Transform, which works in place, and takes data by value so the helper scrambles its
// own copy and returns it; the tests can then build expected results without touching the buffers
// they check.
QByteArray rc4(const QByteArray& key, QByteArray data) {
    rc4Transform(reinterpret_cast<const quint8*>(key.constData()), int(key.size()),
                 reinterpret_cast<quint8*>(data.data()), int(data.size()));
    return data;
}

// Clears the installed scramble key whenever a test leaves scope, including through a failed
// ASSERT, so a key one test installs cannot carry into the next test's expectations.
struct KeyGuard {
    ~KeyGuard() { clearScrambleKey(); }
};

} // namespace

TEST(Scramble, PublishedVectors) {
    // Known-answer checks of the plain rc4 helper come first because the rc4_crypt2 tests below
    // use this helper as their reference.
    EXPECT_EQ(rc4("Key", "Plaintext").toHex(' '), "bb f3 16 e8 d9 40 af 0a d3");
    // RFC 6229, 64-bit key, keystream from offset 0.
    const QByteArray key = QByteArray::fromHex("0102030405060708");
    EXPECT_EQ(rc4(key, QByteArray(16, '\0')).toHex(' '),
              "97 ab 8a 1b f0 af b9 61 32 f2 f6 72 58 da 15 a8");
}

TEST(Scramble, Rc4Crypt2StartsFreshAndUndoesItself) {
    KeyGuard guard;
    ASSERT_EQ(installScrambleKey("t3stK3y!"), Status::Success);
    const QByteArray plain = "REGISTER sip:127.0.0.1:6061 SIP/2.0\r\n";
    QByteArray first = plain;
    QByteArray second = plain;
    // rc4_crypt2 returns the pointer it was given; running it on two equal buffers with the same
    // key must give equal output, which shows each call starts the keystream afresh instead of
    // continuing it.
    EXPECT_EQ(rc4_crypt2(first.data(), int(first.size())), first.data());
    rc4_crypt2(second.data(), int(second.size()));
    EXPECT_EQ(first, second) << "no keystream state kept between calls";
    EXPECT_EQ(first, rc4("t3stK3y!", plain));
    EXPECT_NE(first, plain);
    // RC4 XORs the data with the keystream, so a second pass under the same key restores the
    // plaintext.
    rc4_crypt2(first.data(), int(first.size()));
    EXPECT_EQ(first, plain);

    QByteArray untouched = plain;
    // A null buffer comes back as null, and zero or negative lengths leave the buffer as it was.
    EXPECT_EQ(rc4_crypt2(nullptr, 10), nullptr);
    rc4_crypt2(untouched.data(), 0);
    rc4_crypt2(untouched.data(), -5);
    EXPECT_EQ(untouched, plain);
}

TEST(Scramble, Rc4Crypt2MatchesRc4AtEveryLengthAndFollowsTheKey) {
    KeyGuard guard;
    QByteArray text;
    // Appends multiples of a prime and a counter byte until the text runs at least 5000 bytes past
    // kScrambleKeystreamSize, so every size in the list can be sliced from one non-repeating text.
    for (int i = 0; text.size() < kScrambleKeystreamSize + 5000; ++i)
        text.append(QByteArray::number(i * 7919)).append(char(i));
    // Short, typical, the largest datagram, the kept keystream's end and past it.
    const int sizes[] = {1,
                         33,
                         1500,
                         4000,
                         65507,
                         kScrambleKeystreamSize,
                         kScrambleKeystreamSize + 1,
                         kScrambleKeystreamSize + 4999};
    // Running every size under a second key shows the output follows whichever key is installed,
    // not a keystream left from the first one.
    for (const QByteArray& key : {QByteArray("t3stK3y!"), QByteArray("Other#02")}) {
        ASSERT_EQ(installScrambleKey(key), Status::Success);
        for (const int size : sizes) {
            QByteArray bytes = text.left(size);
            rc4_crypt2(bytes.data(), int(bytes.size()));
            EXPECT_EQ(bytes, rc4(key, text.left(size))) << key.constData() << " " << size;
        }
    }
    // With no key installed, rc4_crypt2 leaves the data unchanged.
    clearScrambleKey();
    QByteArray untouched = text.left(100);
    rc4_crypt2(untouched.data(), int(untouched.size()));
    EXPECT_EQ(untouched, text.left(100));
}

TEST(Scramble, KeyMustBeEightPrintableBytes) {
    KeyGuard guard;
    const struct {
        QByteArray key;
        bool valid;
    } cases[] = {
        {"t3stK3y!", true},   {"        ", true},
        {"~~~~~~~~", true},   {"short", false},
        {"ninebytes", false}, {QByteArray("abc\0defg", 8), false},
        {"abc\tdefg", false}, {QByteArray("abcdefg\x80", 8), false},
        {"", false},
    };
    // Each case checks both the predicate and the install: exactly eight bytes pass only when each
    // one is printable as the cases show (space and tilde pass; NUL, tab and 0x80 fail), and every
    // refusal from installScrambleKey is InvalidArgument.
    for (const auto& c : cases) {
        EXPECT_EQ(isValidScrambleKey(c.key), c.valid) << c.key.toHex().constData();
        EXPECT_EQ(installScrambleKey(c.key), c.valid ? Status::Success : Status::InvalidArgument);
    }
}
