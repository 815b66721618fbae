// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/SipUri.h"
#include "VuDOZAD/Stack/base/Status.h"

#include <gtest/gtest.h>

using namespace stack;

TEST(SipUri, VerifySipUrl) {
    const QByteArray longUser(243, '1');
    const struct {
        QByteArray text;
        int status;
    } cases[] = {
        {"sip:100@127.0.0.1", Status::Success},
        {"sip:127.0.0.1:6061", Status::Success},
        {"sips:100@example.test", Status::Success},
        {"\"Name\" <sip:100@127.0.0.1:6061>", Status::Success},
        {"<sip:100@127.0.0.1>", Status::Success},
        {"tel:+8613800000000", Status::InvalidUri},
        {"http://127.0.0.1/", Status::InvalidUri},
        {"sip:", Status::InvalidUri},
        {"", Status::InvalidUri},
        {"not a uri", Status::InvalidUri},
        {"sip:" + longUser + "@127.0.0.1", Status::UriTooLong},               // 257 bytes
        {"sip:" + QByteArray(237, '1') + "@127.0.0.1:6061", Status::Success}, // exactly 256
        {"sip:1@[::1]:5060;transport=udp", Status::Success},
        {"sip:1@sip.example.test;user=phone", Status::Success},
        // Hostile targets: each printed a broken or forged request line.
        {"sip:1@h>, <sip:2@h2", Status::InvalidUri},
        {"sip:1@h h", Status::InvalidUri},
        {"sip:1@\"h\"", Status::InvalidUri},
        {"sip:1@h?Call-ID=x", Status::InvalidUri},
        {"sip:1@-h", Status::InvalidUri},
        {"sip:1@h;p=<x>", Status::InvalidUri},
        {"sip:1@h:50x", Status::InvalidUri},
        {"a@b <sip:1@h>", Status::InvalidUri},
        // A port no datagram can go to: it would leave for 5060 or another port than it says.
        {"sip:1@h:0", Status::InvalidUri},
        {"sip:1@h:65536", Status::InvalidUri},
        {"<sip:1@h:99999>", Status::InvalidUri},
        {"sip:1@h:65535", Status::Success},
    };
    // sip and sips URIs pass whether bare, in angle brackets or after a display name; other
    // schemes, characters that could break a request line and ports outside 1 to 65535 give
    // InvalidUri, while the 257-byte URI gives UriTooLong.
    for (const auto& c : cases)
        EXPECT_EQ(verifySipUrl(c.text), c.status) << c.text.constData();
}

TEST(SipUri, ParseNameAddr) {
    const struct {
        QByteArray text;
        bool ok;
        QString display;
        QByteArray user;
        QByteArray host;
        quint16 port;
    } cases[] = {
        {"\"Alice\" <sip:13800000000@127.0.0.1:6061>;tag=9", true, "Alice", "13800000000",
         "127.0.0.1", 6061},
        {"<sip:075512345678@example.test>", true, "", "075512345678", "example.test", 0},
        {"sip:100@127.0.0.1", true, "", "100", "127.0.0.1", 0},
        {"Bob <sip:200@10.0.0.1:7060>", true, "Bob", "200", "10.0.0.1", 7060},
        {"<sip:127.0.0.1>", true, "", "", "127.0.0.1", 0},
        {"garbage<", false, "", "", "", 0},
        {"<sip:1@h:65536>", false, "", "", "", 0},
        {"<sip:1@h:0>", false, "", "", "", 0},
    };
    // The display name comes back without its quotes, a host-only URI leaves user empty, port is 0
    // when none is written, and parameters after the closing bracket (such as tag) do not affect
    // these fields.
    for (const auto& c : cases) {
        NameAddr parsed;
        ASSERT_EQ(parseNameAddr(c.text, parsed), c.ok) << c.text.constData();
        if (!c.ok)
            continue;
        EXPECT_EQ(parsed.displayName, c.display) << c.text.constData();
        EXPECT_EQ(parsed.user, c.user);
        EXPECT_EQ(parsed.host, c.host);
        EXPECT_EQ(parsed.port, c.port);
    }
}

TEST(SipUri, EscapedQuestionMarkInTheUserPartStaysEscapedWhenPrinted) {
    NameAddr parsed;
    // user is unescaped (%3F becomes ?), while uri keeps the escape and loses the angle brackets,
    // so the printed URI still shows the question mark as part of the user, not as a URI header
    // part.
    ASSERT_TRUE(parseNameAddr("<sip:13900000001%3FSubject=x@h:5060;user=phone>", parsed));
    EXPECT_EQ(parsed.user, "13900000001?Subject=x");
    EXPECT_EQ(parsed.uri, "sip:13900000001%3FSubject=x@h:5060;user=phone");
}
