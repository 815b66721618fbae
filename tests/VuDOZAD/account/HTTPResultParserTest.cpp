// SPDX-License-Identifier: GPL-3.0-or-later
// The account service's replies, read into codes and models.
#include "VuDOZAD/HTTPResultParser.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Wraps a body in an XML declaration and a root element named "rsp" by default. The root's name
// does not matter, as the "response" case shows.
QString doc(const QString& body, const QString& root = QStringLiteral("rsp")) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1>%2</%1>").arg(root, body);
}

// These cases set out the result-code rules. -1 means no readable document, or no <result>
// directly under the root. A result that is present but has no leading number gives 0. Leading
// blanks are skipped, and reading stops at the first non-digit, so "12x4" gives 12. Values out of
// range clamp to the int limits. When <result> appears twice, the first one wins.
TEST(HTTPResultParser, ResultCodes) {
    const struct {
        QString reply;
        int code;
    } cases[] = {
        {doc("<result>1</result>"), 1},
        {doc("<result>502</result>", "response"), 502},
        {doc("<result> 1</result>"), 1},
        {doc("<result>abc</result>"), 0},
        {doc("<result>-3</result>"), -3},
        {doc("<result>12x4</result>"), 12},
        {doc("<result>99999999999</result>"), 2147483647},
        {doc("<result>-99999999999</result>"), -2147483647 - 1},
        {doc("<result>402</result><result>1</result>"), 402},
        {doc("<status>1</status>"), -1},
        {doc("<inner><result>1</result></inner>"), -1},
        {QStringLiteral("<root xmlns=\"urn:x\"><result>7</result></root>"), 7},
        {QStringLiteral("not xml"), -1},
        {QStringLiteral(""), -1},
        {QString(), -1},
        {QStringLiteral("<?xml version=\"1.0\"?>"), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HTTPResultParser::parseResponse(c.reply), c.code) << c.reply.toStdString();
}

TEST(HTTPResultParser, EntitiesAreNeverExpandedNorFetched) {
    // Any DTD that declares an entity makes the reply unreadable, whether the entity is used,
    // internal, external, a parameter entity or a nested expansion.
    QString bomb = QStringLiteral("<!ENTITY a \"aaaaaaaaaa\">");
    for (int i = 1; i < 10; ++i)
        bomb += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">")
                    .arg(QChar('a' + i))
                    .arg(QChar('a' + i - 1));
    const struct {
        const char* name;
        QString subset;
        QString body;
    } cases[] = {
        {"internal", "<!ENTITY x \"402\">", "<result>&x;</result><number>n</number>"},
        {"unused", "<!ENTITY x \"402\">", "<result>1</result><number>n</number>"},
        {"external", "<!ENTITY x SYSTEM \"file:///etc/hostname\">",
         "<result>1</result><number>&x;</number>"},
        {"parameter", "<!ENTITY % p \"1\">", "<result>1</result><number>n</number>"},
        {"nested", bomb, "<result>1</result><number>&j;</number>"},
    };
    // Each DTD case must be refused by all three parsers alike.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reply =
            QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE rsp [%1]><rsp>%2</rsp>")
                .arg(c.subset, c.body);
        EXPECT_EQ(HTTPResultParser::parseResponse(reply), -1);
        EXPECT_FALSE(HTTPResultParser::parseUserInfoResponse(reply));
        EXPECT_FALSE(HTTPResultParser::parseWareInfoResponse(reply));
    }
    // A DTD without entity declarations is read as before.
    EXPECT_EQ(HTTPResultParser::parseResponse(
                  QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE rsp [<!ELEMENT rsp "
                                 "ANY>]><rsp><result>1</result></rsp>")),
              1);
}

// In these cases, isNew is true only for the exact text "true", or when <isnew> is absent and the
// result is 1. Case and blanks are not folded, and the number is not trimmed. The fields fill in
// the order number, name, uid, stopping at the first one missing. A result other than 1 leaves
// every field empty, and a reply with no result is not parsed.
TEST(HTTPResultParser, UserReplies) {
    const struct {
        QString reply;
        bool parsed;
        int code;
        bool isNew;
        QString number, phone, uid;
    } cases[] = {
        {doc("<result>1</result><isnew>true</isnew><number>95013000001</number>"
             "<name>13800000000</name><uid>10001</uid>"),
         true, 1, true, "95013000001", "13800000000", "10001"},
        {doc("<result>1</result><number>n</number><name>p</name><uid>u</uid>"), true, 1, true, "n",
         "p", "u"},
        {doc("<result>1</result><isnew>TRUE</isnew><number>n</number>"), true, 1, false, "n", "",
         ""},
        {doc("<result>1</result><isnew>false</isnew><number>n</number><name>p</name>"), true, 1,
         false, "n", "p", ""},
        {doc("<result>1</result><isnew> true</isnew><number> n </number>"), true, 1, false, " n ",
         "", ""},
        {doc("<result>1</result><name>p</name><uid>u</uid>"), true, 1, true, "", "", ""},
        {doc("<result>1</result><number>n</number><uid>u</uid>"), true, 1, true, "n", "", ""},
        {doc("<result>304</result><number>n</number><name>p</name>"), true, 304, false, "", "", ""},
        {doc("<number>n</number>"), false, 0, false, "", "", ""},
        {QStringLiteral("garbage"), false, 0, false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        const auto info = HTTPResultParser::parseUserInfoResponse(c.reply);
        ASSERT_EQ(info.has_value(), c.parsed);
        if (!info)
            continue;
        EXPECT_EQ(info->resultCode(), c.code);
        EXPECT_EQ(info->isNew(), c.isNew);
        EXPECT_EQ(info->strNumber(), c.number);
        EXPECT_EQ(info->strPhone(), c.phone);
        EXPECT_EQ(info->strUID(), c.uid);
    }
}

// Wraps one plan element.
QString ware(const QString& inner) {
    return QStringLiteral("<ware>%1</ware>").arg(inner);
}

// Joins each plan's name, time and expiry date with '|', so a whole list can be compared in one
// step.
QStringList names(const QList<PackageInfo>& plans) {
    QStringList out;
    for (const PackageInfo& plan : plans)
        out << plan.strName() + u'|' + plan.strTime() + u'|' + plan.strExpireDate();
    return out;
}

// A model needs result 1 and both thresholds; without any of them there is none.
TEST(HTTPResultParser, PlanReplies) {
    const QString head = "<result>1</result><freethreshold>80</freethreshold>"
                         "<paythreshold>300</paythreshold>";
    EXPECT_FALSE(HTTPResultParser::parseWareInfoResponse(doc("<result>2</result>")));
    EXPECT_FALSE(HTTPResultParser::parseWareInfoResponse(
        doc("<result>1</result><freethreshold>80</freethreshold>")));
    EXPECT_FALSE(HTTPResultParser::parseWareInfoResponse(
        doc("<result>1</result><paythreshold>80</paythreshold>")));
    EXPECT_FALSE(HTTPResultParser::parseWareInfoResponse("<<<"));

    // Type 0 plans go to the free list and type 1 plans to the pay list. Plans of type 2, plans
    // with no type and plans with no name are dropped. <biz> becomes the time text. An expiry that
    // is not a number reads as 0 seconds.
    const auto plans = HTTPResultParser::parseWareInfoResponse(doc(
        head + ware("<name>A</name><biz>20分钟</biz><expiredate>86400</expiredate><type>0</type>") +
        ware("<name>B</name><expiredate>1767225600.5</expiredate><type>1</type>") +
        ware("<name>C</name><type>2</type>") + ware("<name>D</name>") +
        ware("<biz>x</biz><type>0</type>") +
        ware("<name>E</name><expiredate>abc</expiredate><type>0</type>")));
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->resultCode(), 1);
    EXPECT_EQ(plans->strFreeMinute(), "80");
    EXPECT_EQ(plans->strPayMinute(), "300");
    // Dates are in the device's time zone: the test runs under UTC and under PST8.
    const bool west = qgetenv("TZ") == "PST8";
    EXPECT_EQ(names(plans->freeArray()),
              QStringList({QStringLiteral("A|20分钟|") + (west ? "1970-01-01" : "1970-01-02"),
                           QStringLiteral("E||") + (west ? "1969-12-31" : "1970-01-01")}));
    EXPECT_EQ(names(plans->payArray()),
              QStringList({QStringLiteral("B||") + (west ? "2025-12-31" : "2026-01-01")}));
}

} // namespace
