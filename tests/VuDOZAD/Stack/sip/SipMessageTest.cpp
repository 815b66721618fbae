// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/SipMessage.h"

#include "VuDOZAD/Stack/base/Status.h"

#include <QList>
#include <gtest/gtest.h>

using namespace stack;

namespace {

// Adapts a QByteArray to the pointer-and-length form of SipMessage::parse; a null result means the
// text was rejected.
std::unique_ptr<SipMessage> parse(const QByteArray& text) {
    return SipMessage::parse(text.constData(), int(text.size()));
}

// A 200 to REGISTER that uses compact header names (v, f, t, i, m, k, l) alongside mixed-case
// extension headers, so lookups and printing can be checked against full names; its single m line
// carries two contacts separated by a comma.
const QByteArray kRegister200 = "SIP/2.0 200 OK\r\n"
                                "v: SIP/2.0/UDP 127.0.0.1:5061;rport=5061;received=127.0.0.1;"
                                "branch=z9hG4bKreg1\r\n"
                                "f: <sip:100@127.0.0.1>;tag=ab\r\n"
                                "t: <sip:100@127.0.0.1>;tag=cd\r\n"
                                "i: reg1@127.0.0.1\r\n"
                                "CSeq: 2 REGISTER\r\n"
                                "m: <sip:100@127.0.0.1:5061>;expires=20, <sip:100@10.0.0.1>\r\n"
                                "Expires: 20\r\n"
                                "Min-Expires: 5\r\n"
                                "k: timer\r\n"
                                "QRelease-Reason: 17\r\n"
                                "Service-Route: <sip:sr@127.0.0.1;lr>\r\n"
                                "l: 0\r\n\r\n";

} // namespace

TEST(SipMessage, ParsesCompactFormsAndLooksUpByAnyName) {
    const auto msg = parse(kRegister200);
    ASSERT_TRUE(msg);
    EXPECT_FALSE(msg->isRequest());
    EXPECT_EQ(msg->statusCode(), 200);
    EXPECT_EQ(msg->callId(), "reg1@127.0.0.1");
    EXPECT_EQ(msg->cseq(), 2);
    EXPECT_EQ(msg->cseqMethod(), "REGISTER");
    EXPECT_EQ(msg->fromTag(), "ab");
    EXPECT_EQ(msg->toTag(), "cd");
    EXPECT_EQ(msg->viaBranch(), "z9hG4bKreg1");
    // viaParam reads a named parameter from the top Via, and viaSentBy splits that Via's sent-by
    // into host and port.
    EXPECT_EQ(msg->viaParam("rport"), "5061");
    EXPECT_EQ(msg->viaSentBy(), (HostPort{"127.0.0.1", 5061}));
    // The one m line with two comma-separated addresses yields two Contact values, so headerValues
    // splits that header on commas.
    EXPECT_EQ(msg->headerValues("contact").size(), 2);
    const struct {
        const char* name;
        const char* value;
    } lookups[] = {
        {"expires", "20"},
        {"MIN-EXPIRES", "5"},
        {"Supported", "timer"},
        {"k", "timer"},
        {"qrelease-reason", "17"},
        {"QRelease-Reason", "17"},
        {"service-route", "<sip:sr@127.0.0.1;lr>"},
        {"Call-ID", "reg1@127.0.0.1"},
        {"i", "reg1@127.0.0.1"},
        {"X-Absent", ""},
    };
    // Lookups ignore case and accept either the compact or the full name ("k" and "Supported" both
    // find the timer line); an absent header reads as an empty value rather than failing.
    for (const auto& l : lookups)
        EXPECT_EQ(msg->header(l.name), l.value) << l.name;
}

TEST(SipMessage, PrintsFullNamesInRfcSpelling) {
    const auto msg = parse(kRegister200);
    ASSERT_TRUE(msg);
    // print writes every header under its full name in the spelling listed below, even where the
    // input used the compact form.
    const QByteArray printed = msg->print();
    for (const char* line :
         {"\r\nVia: SIP/2.0/UDP "
          "127.0.0.1:5061;rport=5061;received=127.0.0.1;branch=z9hG4bKreg1\r\n",
          "\r\nFrom: <sip:100@127.0.0.1>;tag=ab\r\n", "\r\nCall-ID: reg1@127.0.0.1\r\n",
          "\r\nCSeq: 2 REGISTER\r\n", "\r\nMin-Expires: 5\r\n", "\r\nSupported: timer\r\n",
          "\r\nQRelease-Reason: 17\r\n", "\r\nService-Route: <sip:sr@127.0.0.1;lr>\r\n",
          "\r\nContent-Length: 0\r\n\r\n"})
        EXPECT_TRUE(printed.contains(line)) << line << "\n" << printed.constData();
    EXPECT_TRUE(printed.startsWith("SIP/2.0 200 OK\r\n"));
    // Printing the reparsed message must give the same bytes again, so a parse-then-print cycle is
    // stable.
    const auto again = parse(printed);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->print(), printed);
}

TEST(SipMessage, BuildsRequestsWithExactSpelling) {
    auto request = SipMessage::createRequest("OPTIONS", "sip:6061@127.0.0.1:6061");
    ASSERT_TRUE(request);
    // pushVia returns 0 on success.
    ASSERT_EQ(request->pushVia("SIP/2.0/UDP 127.0.0.1:5061;rport;branch=z9hG4bKx1"), 0);
    request->addHeader("Max-Forwards", "70");
    request->addHeader("From", "<sip:100@127.0.0.1>;tag=f1");
    request->addHeader("To", "<sip:6061@127.0.0.1>");
    request->addHeader("Call-ID", "c1@127.0.0.1");
    request->setCSeq(7, "OPTIONS");
    // Extension header names keep the exact spelling they were added with, so X-Mixed-CASE is
    // printed with its mixed case.
    request->addHeader("QUser-Agent", "100*Dialer*3");
    request->addHeader("X-Mixed-CASE", "1");
    // The two Allow headers are printed as one comma-joined line, in the order they were added.
    request->addHeader("Allow", "INVITE, ACK");
    request->addHeader("Allow", "OPTIONS");
    // A hand-set Content-Length is answered with 70004 instead of success; the printed length is
    // 5, taken from the body set next, not the 9 offered here.
    EXPECT_EQ(request->addHeader("Content-Length", "9"), 70004);
    // setBody adds Content-Type as well, and both it and Content-Length are printed after the
    // other headers.
    request->setBody("application/sdp", "v=0\r\n");
    const QByteArray printed = request->print();
    EXPECT_EQ(printed, "OPTIONS sip:6061@127.0.0.1:6061 SIP/2.0\r\n"
                       "Via: SIP/2.0/UDP 127.0.0.1:5061;rport;branch=z9hG4bKx1\r\n"
                       "Max-Forwards: 70\r\n"
                       "From: <sip:100@127.0.0.1>;tag=f1\r\n"
                       "To: <sip:6061@127.0.0.1>\r\n"
                       "Call-ID: c1@127.0.0.1\r\n"
                       "CSeq: 7 OPTIONS\r\n"
                       "QUser-Agent: 100*Dialer*3\r\n"
                       "X-Mixed-CASE: 1\r\n"
                       "Allow: INVITE, ACK, OPTIONS\r\n"
                       "Content-Type: application/sdp\r\n"
                       "Content-Length: 5\r\n"
                       "\r\n"
                       "v=0\r\n");
    // createResponse copies the Via branch and the CSeq method from the request and fills in the
    // reason phrase that goes with the code.
    const auto response = SipMessage::createResponse(*request, 200);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->reasonPhrase(), "OK");
    EXPECT_EQ(response->viaBranch(), "z9hG4bKx1");
    EXPECT_EQ(response->cseqMethod(), "OPTIONS");
    response->setToTag("t9");
    EXPECT_EQ(response->toTag(), "t9");
    // removeHeaders matches names regardless of case, dropping both the merged Allow line and
    // QUser-Agent.
    request->removeHeaders("allow");
    request->removeHeaders("quser-agent");
    EXPECT_FALSE(request->print().contains("Allow"));
    EXPECT_FALSE(request->print().contains("QUser-Agent"));
}

// A header is one line: a value with CR, LF or NUL, or a name that is no token, would let
// text from outside start a header (or a message) of its own, so it is refused as it enters.
TEST(SipMessage, HeaderThatWouldLeaveItsLineIsRefused) {
    const struct {
        const char* name;
        QByteArray header;
        QByteArray value;
    } cases[] = {
        {"CRLF in an extension header", "X-Note", "a\r\nCall-ID: forged"},
        {"LF alone", "User-Agent", "a\nCall-ID: forged"},
        {"CR alone", "User-Agent", "a\rb"},
        {"NUL", "User-Agent", QByteArray("a\0b", 3)},
        {"CRLF in a structured header", "Contact", "<sip:1@127.0.0.1>\r\nCall-ID: forged"},
        {"a name with a space", "X Note", "1"},
        {"a name with a colon", "X-Note:", "1"},
        {"an empty name", "", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = SipMessage::createRequest("OPTIONS", "sip:6061@127.0.0.1:6061");
        ASSERT_TRUE(request);
        // The refusal happens before anything is stored, so neither the forged text nor any value
        // under that name appears afterwards.
        EXPECT_EQ(request->addHeader(c.header, c.value), Status::InvalidArgument);
        EXPECT_FALSE(request->print().contains("forged"));
        EXPECT_TRUE(request->headerValues(c.header).isEmpty());
    }
    auto request = SipMessage::createRequest("OPTIONS", "sip:6061@127.0.0.1:6061");
    ASSERT_TRUE(request);
    // Space and tab inside a value do not end the line and are accepted.
    EXPECT_EQ(request->addHeader("X-Folded", "a b\tc"), Status::Success) << "spaces stay";
}

TEST(SipMessage, BodyFollowsContentLength) {
    // The head carries no Content-Length, so each tail supplies one (or none), the blank line and
    // the raw body bytes.
    const QByteArray head = "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bKb\r\n"
                            "From: <sip:a@b>;tag=1\r\nTo: <sip:a@b>\r\nCall-ID: b1\r\n"
                            "CSeq: 1 OPTIONS\r\nContent-Type: application/sdp\r\n";
    // An exact length takes the whole body, a shorter one cuts it ("2" over "abc" gives "ab"), and
    // a length beyond the bytes present, a negative one, one with trailing junk or one too large
    // to hold fails the whole parse; a NUL inside a counted body is kept as data.
    const struct {
        QByteArray tail;
        bool parses;
        QByteArray body;
    } cases[] = {
        {"Content-Length: 3\r\n\r\nabc", true, "abc"},
        {"Content-Length: 2\r\n\r\nabc", true, "ab"},
        {"\r\nabc", true, "abc"}, // no Content-Length: the rest of the datagram
        {"Content-Length: 4\r\n\r\nabc", false, ""},
        {"Content-Length: -1\r\n\r\nabc", false, ""},
        {"Content-Length: 1x\r\n\r\nabc", false, ""},
        {"Content-Length: 99999999999\r\n\r\nabc", false, ""},
        {QByteArray("Content-Length: 4\r\n\r\nab\0c", 25), true, QByteArray("ab\0c", 4)},
    };
    for (const auto& c : cases) {
        const auto msg = parse(head + c.tail);
        EXPECT_EQ(bool(msg), c.parses) << c.tail.constData();
        if (msg) {
            EXPECT_EQ(msg->body(), c.body);
        }
    }
}

// A header section of CRLF lines is parsed where it lies and any other is rewritten first:
// the same message comes out either way.
TEST(SipMessage, LineEndsDoNotChangeWhatIsRead) {
    const QList<QByteArray> head = {"INVITE sip:a@127.0.0.1 SIP/2.0",
                                    "Via: SIP/2.0/UDP 127.0.0.2:5062;branch=z9hG4bKle",
                                    "From: <sip:b@127.0.0.2>;tag=1",
                                    "To: <sip:a@127.0.0.1>",
                                    "Call-ID: le1",
                                    "CSeq: 1 INVITE",
                                    "Content-Type: application/sdp"};
    // The cases cover a full and a compact length header, no length, a NUL in the body, a length
    // longer than the body, and a message with no blank line after its headers.
    const struct {
        QByteArray lengthLine; // empty: none
        bool blankLine;
        QByteArray body;
    } cases[] = {
        {"Content-Length: 5", true, "v=0\r\n"},
        {"l: 3", true, "v=0\r\nextra"}, // bytes past Content-Length are not the body
        {"", true, "v=0\r\n"},          // the rest of the datagram
        {"Content-Length: 4", true, QByteArray("v\0=0", 4)},
        {"Content-Length: 9", true, "v=0"},
        {"Content-Length: 0", false, ""},
    };
    // The request line gets its own ending, separate from the other lines, so one call can mix
    // endings, for example CRLF after the request line and LF after every other line.
    const auto datagram = [&](const auto& c, const QByteArray& firstEnd, const QByteArray& end) {
        QList<QByteArray> lines = head;
        if (!c.lengthLine.isEmpty())
            lines.append(c.lengthLine);
        QByteArray bytes = lines.front() + firstEnd + lines.sliced(1).join(end) + end;
        return bytes + (c.blankLine ? end : QByteArray()) + c.body;
    };
    for (const auto& c : cases) {
        // The all-CRLF datagram is the reference; each mixed variant must match it in whether it
        // parses, in its body and in its printed form.
        const auto crlf = parse(datagram(c, "\r\n", "\r\n"));
        for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n")}) {
            const auto other = parse(datagram(c, end == "\n" ? "\r\n" : "\n", end));
            ASSERT_EQ(bool(other), bool(crlf)) << c.lengthLine.constData();
            if (crlf) {
                EXPECT_EQ(other->body(), crlf->body()) << c.lengthLine.constData();
                EXPECT_EQ(other->print(), crlf->print()) << c.lengthLine.constData();
            }
        }
    }
}

TEST(SipMessage, RejectsBrokenMessages) {
    const QByteArray good = "OPTIONS sip:a@127.0.0.1 SIP/2.0\r\n"
                            "Via: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bKo\r\n"
                            "From: <sip:a@b>;tag=1\r\nTo: <sip:a@b>\r\nCall-ID: o1\r\n"
                            "CSeq: 1 OPTIONS\r\n\r\n";
    ASSERT_TRUE(parse(good));
    QByteArray lfOnly = good;
    lfOnly.replace("\r\n", "\n");
    EXPECT_TRUE(parse(lfOnly)) << "LF-only lines are accepted";
    QByteArray withNul = good;
    // A NUL inside the request line must make parse fail, even though the rest is well formed.
    withNul[20] = '\0';
    // Each entry must be rejected: empty or non-SIP text, a request missing Call-ID, CSeq, Via or
    // To, a request line cut down to the method, a response with status 999, and the embedded NUL.
    const QByteArray broken[] = {
        "",
        "garbage",
        QByteArray(good).replace("Call-ID: o1\r\n", ""),
        QByteArray(good).replace("CSeq: 1 OPTIONS\r\n", ""),
        QByteArray(good).replace("Via: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bKo\r\n", ""),
        QByteArray(good).replace("To: <sip:a@b>\r\n", ""),
        QByteArray(good).replace("OPTIONS sip:a@127.0.0.1 SIP/2.0", "OPTIONS"),
        "SIP/2.0 999 Odd\r\nVia: SIP/2.0/UDP 1.2.3.4;branch=z9hG4bKa\r\nFrom: <sip:a@b>\r\n"
        "To: <sip:a@b>\r\nCall-ID: x\r\nCSeq: 1 OPTIONS\r\n\r\n",
        withNul,
    };
    // index numbers the cases so that a failure message names the entry that parsed.
    int index = 0;
    for (const QByteArray& bytes : broken)
        EXPECT_FALSE(parse(bytes)) << "case " << index++;
}
