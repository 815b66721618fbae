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
    };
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
    };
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
