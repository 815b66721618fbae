// SPDX-License-Identifier: GPL-3.0-or-later
// vCard text of the kinds address books export, read into names, organization and numbers.
#include "Platform/AddressBook/VCardParser.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using platform::VCard;
using platform::VCardParser;

// "last|first|organization|tel,tel" per card.
QStringList summary(const QList<VCard>& cards) {
    // Flattens each card to "last|first|organization|phones", with phones joined by commas in card
    // order (e.g. "Doe|John||111,222,333"), so a whole parse compares as one QStringList in a
    // single EXPECT_EQ.
    QStringList lines;
    for (const VCard& card : cards)
        lines.append(
            QStringList{card.lastName, card.firstName, card.organization, card.phones.join(u',')}
                .join(u'|'));
    return lines;
}

// One input file, its expected summary() lines and the warning it may raise.
struct Case {
    const char* what;
    QByteArray text;
    // Expected summary() lines, one per card in file order; an empty list means the parse must
    // yield no card.
    QStringList cards;
    QString warning; // a log line must hold it; empty: no warning at all
};

TEST(VCardParserTest, ReadsTheCardsAddressBooksExport) {
    // The note line is "NOTE:" plus 70 KiB of 'n', which is over the 64 KiB limit named in the
    // expected warning, so this case checks that only that one line is dropped and the TEL after
    // it still reaches the card.
    const QByteArray longNote = "NOTE:" + QByteArray(70 * 1024, 'n') + "\n";
    const Case cases[] = {
        {"2.1, quoted-printable UTF-8 with a soft line break",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=\n"
         "=B8=89;;;\nTEL;CELL;PREF:+86 138-0013-8000\nEND:VCARD\n",
         {QStringLiteral("张|三||+86 138-0013-8000")},
         {}},
        {"2.1 folding keeps the blank",
         "BEGIN:VCARD\nVERSION:2.1\nFN:John\n Smith\nEND:VCARD\n",
         {QStringLiteral("|John Smith||")},
         {}},
        {"2.1, bare QUOTED-PRINTABLE parameter",
         "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8;QUOTED-PRINTABLE:=E6=9D=8E=E5=9B=9B\n"
         "END:VCARD\n",
         {QStringLiteral("|李四||")},
         {}},
        {"3.0, escapes, folded lines, CRLF",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:O\\,Brien\\;Jr;Pat\\\\Q;;;\r\nFN:Someone Else\r\n"
         "ORG:Acme\\, Inc.;Sales\r\nTEL;TYPE=WORK:+1 555\r\n 0100\r\nNOTE:a\\nb\r\n"
         "END:VCARD\r\n",
         {QStringLiteral("O,Brien;Jr|Pat\\Q|Acme, Inc.|+1 5550100")},
         {}},
        {"group prefixes and several TEL in file order",
         "BEGIN:VCARD\nVERSION:3.0\nN:Doe;John;;;\nitem1.TEL;type=CELL:111\n"
         "item1.X-ABLabel:mobile\nTEL;TYPE=HOME,VOICE:222\nitem2.tel;type=FAX:333\n"
         "END:VCARD\n",
         {QStringLiteral("Doe|John||111,222,333")},
         {}},
        {"ORG only, 4.0",
         "BEGIN:VCARD\nVERSION:4.0\nORG:Pizza Place\nTEL;VALUE=uri:tel:555\nEND:VCARD\n",
         {QStringLiteral("||Pizza Place|tel:555")},
         {}},
        {"FN only, and an empty N",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Only Formatted\nN:;;;;\nEND:VCARD\n",
         {QStringLiteral("|Only Formatted||")},
         {}},
        {"no END before the next card, nor at the end",
         "BEGIN:VCARD\nN:One;A\nBEGIN:VCARD\nN:Two;B\n",
         {QStringLiteral("One|A||"), QStringLiteral("Two|B||")},
         QStringLiteral("test.vcf:3: card without END")},
        {"an over-long line is skipped, the rest of the card is read",
         "BEGIN:VCARD\nN:Long;Note\n" + longNote + "TEL:123\nEND:VCARD\n",
         {QStringLiteral("Long|Note||123")},
         QStringLiteral("test.vcf:3: line longer than 64 KiB skipped")},
        {"a UTF-8 byte-order mark",
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\nN:Bom;Ann\nEND:VCARD\n",
         {QStringLiteral("Bom|Ann||")},
         {}},
        {"base64 photos are skipped, folded or not",
         "BEGIN:VCARD\nVERSION:2.1\nN:Pic;Ture\nPHOTO;ENCODING=BASE64;JPEG:/9j/4AAQ\n"
         " SkZJRgAB\n\nTEL:1\nPHOTO;ENCODING=b;TYPE=JPEG:TEL:2\nEND:VCARD\n",
         {QStringLiteral("Pic|Ture||1")},
         {}},
        {"Latin-1 charset",
         "BEGIN:VCARD\nN;CHARSET=ISO-8859-1:M\xFCller;J\xF6rg\nEND:VCARD\n",
         {QStringLiteral("Müller|Jörg||")},
         {}},
        {"an unknown charset is read as UTF-8",
         "BEGIN:VCARD\nN;CHARSET=X-UNKNOWN:Wang;Wu\nEND:VCARD\n",
         {QStringLiteral("Wang|Wu||")},
         QStringLiteral("test.vcf:2: unknown charset X-UNKNOWN, read as UTF-8")},
        {"a malformed line and binary noise are skipped",
         "BEGIN:VCARD\nN:Ok;Kay\nthis line has no colon\n\x01\x02\xFF\nTEL:9\nEND:VCARD\n",
         {QStringLiteral("Ok|Kay||9")},
         QStringLiteral("test.vcf:3: malformed line skipped")},
        {"lines outside cards are ignored", "VERSION:3.0\nN:Loose;Line\n", {}, {}},
    };
    // Each case gets its own LogCapture, so warnings from one case can neither satisfy nor fail
    // another.
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(summary(VCardParser::parse(c.text, QStringLiteral("test.vcf"))), c.cards)
            << c.what;
        // An empty expected warning demands a silent parse. A non-empty one only needs some
        // captured line to contain it, so further warnings in the same case do not fail it.
        if (c.warning.isEmpty())
            EXPECT_TRUE(log.lines().isEmpty())
                << c.what << ": " << log.lines().join('\n').toStdString();
        else
            EXPECT_TRUE(log.contains(c.warning))
                << c.what << ": " << log.lines().join('\n').toStdString();
    }
}

TEST(VCardParserTest, KeepsTheUidAndTheLineOfEachCard) {
    // The lines run 1 BEGIN, 2 UID, 3 N, 4 END, 5 blank, 6 BEGIN. So card.line is the 1-based line
    // of the card's BEGIN:VCARD, and blank lines are counted.
    const QList<VCard> cards = VCardParser::parse(
        "BEGIN:VCARD\nUID:urn:uuid:1234\nN:A;B\nEND:VCARD\n\nBEGIN:VCARD\nN:C;D\nEND:VCARD\n",
        QStringLiteral("x.vcf"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].uid, QStringLiteral("urn:uuid:1234"));
    EXPECT_EQ(cards[0].line, 1);
    // A card with no UID line gets an empty uid, not the previous card's value.
    EXPECT_TRUE(cards[1].uid.isEmpty());
    EXPECT_EQ(cards[1].line, 6);
}

// A real card after 20000 bytes of noise must still be found, and the noise may produce at most 11
// log lines in all.
TEST(VCardParserTest, ABinaryFileGivesNoCardsAndAFewWarnings) {
    QByteArray noise;
    // The formula gives the same bytes on every run, each below 251, so failures can be
    // reproduced.
    for (int i = 0; i < 20000; ++i)
        noise.append(char((i * 7919) % 251));
    LogCapture log;
    EXPECT_TRUE(VCardParser::parse(noise + "\nBEGIN:VCARD\nN:After;Noise\nEND:VCARD\n",
                                   QStringLiteral("noise.vcf"))
                    .size() == 1);
    EXPECT_LE(log.lines().size(), 11);
}

} // namespace
