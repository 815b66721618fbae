// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Xml.h"

#include <QDateTime>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/xmlsave.h>

using platform::PropertyListError;
using platform::PropertyList::read;

namespace {

QByteArray plist(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

} // namespace

// Each row must read back to an equal value of the same type, with no error message.
TEST(PropertyList, ReadsEveryKindOfValue) {
    struct Row {
        const char* name;
        QByteArray document;
        QVariant expected;
    };
    const QDateTime date = QDateTime(QDate(2024, 3, 7), QTime(6, 0, 9), Qt::UTC);
    const Row rows[] = {
        {"string with entities", plist("<string>a &amp; b &lt;c&gt; &#x4E2D;</string>"),
         QString("a & b <c> 中")},
        {"empty string", plist("<string/>"), QString("")},
        {"cdata", plist("<string><![CDATA[<raw>]]></string>"), QString("<raw>")},
        {"integer", plist("<integer> -42 </integer>"), Q_INT64_C(-42)},
        {"big integer", plist("<integer>9223372036854775807</integer>"),
         Q_INT64_C(9223372036854775807)},
        {"real", plist("<real>2.5e-1</real>"), 0.25},
        {"true", plist("<true/>"), true},
        {"false", plist("<false/>"), false},
        {"date", plist("<date>2024-03-07T06:00:09Z</date>"), date},
        {"data", plist("<data>\n\tAAH/\n</data>"), QByteArray("\x00\x01\xff", 3)},
        {"nested",
         plist("<dict><key>Urls</key><dict><key>prd</key><array><string>x</string>"
               "<integer>1</integer></array></dict><key>e</key><dict/></dict>"),
         QVariantMap{{"Urls", QVariantMap{{"prd", QVariantList{"x", 1}}}}, {"e", QVariantMap()}}},
        {"comments and a bare root", "<!-- c --><array><!-- c --><true/></array>",
         QVariantList{true}},
        {"external DTD named, never fetched",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"http://127.0.0.1:9/plist.dtd\">\n"
         "<plist version=\"1.0\"><string>ok</string></plist>",
         QString("ok")},
        {"duplicate key: last wins",
         plist("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"),
         QVariantMap{{"a", 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PropertyListError error;
        const QVariant value = read(row.document, &error);
        EXPECT_EQ(value, row.expected);
        // Equality alone is not enough; the type check makes, for example, an integer row yield a
        // 64-bit integer.
        EXPECT_EQ(value.typeId(), row.expected.typeId());
        EXPECT_TRUE(error.message.isEmpty()) << error.message.toStdString();
    }
}

// A failed read yields an invalid value, a message and the line where the parser stopped.
TEST(PropertyList, ABadDocumentYieldsNothingAndNamesTheLine) {
    struct Row {
        const char* name;
        QByteArray document;
        int line;
    };
    const Row rows[] = {
        {"not XML", "hello", 1},
        {"empty", "", 1},
        {"cut short", plist("<dict><key>a</key><string>b</string>\n<key>c</key><str"),
         6}, // found at the end of the data
        {"bad integer late in a dict",
         plist("<dict><key>a</key><string>kept?</string>\n<key>b</key><integer>1x</integer>"
               "</dict>"),
         4},
        {"bad real", plist("<real>abc</real>"), 3},
        {"bad date", plist("<date>yesterday</date>"), 3},
        {"bad data", plist("<data>@@@</data>"), 3},
        {"unknown element", plist("<dict><key>a</key>\n<float>1</float></dict>"), 4},
        {"key without value", plist("<dict><key>a</key></dict>"), 3},
        {"value without key", plist("<dict><string>a</string></dict>"), 3},
        {"two roots", plist("<true/><false/>"), 2},
        {"text in a dict", plist("<dict>stray</dict>"), 3},
        {"entity from the internal subset refused",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY e \"boom\">]>\n"
         "<plist version=\"1.0\"><string>&e;</string></plist>",
         3},
        {"entity from an external DTD not loaded",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"file:///etc/passwd\">\n"
         "<plist version=\"1.0\"><string>&passwd;</string></plist>",
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PropertyListError error;
        // No partial value is returned even where earlier entries parsed, as in the row whose
        // first string reads fine.
        const QVariant value = read(row.document, &error);
        EXPECT_FALSE(value.isValid());
        EXPECT_FALSE(error.message.isEmpty());
        EXPECT_EQ(error.line, row.line) << error.message.toStdString();
    }
}

TEST(PropertyList, WriteReadsBackAndReplacesFilesWhole) {
    const QVariantMap root = {
        {"text", "<&>\"'\r\n\t中文"},
        {"control", QString("a\x01z")},
        {"int", 7},
        {"real", 0.1},
        {"list", QStringList{"a", "b"}},
        {"bytes", QByteArray(300, '\x7f')},
        {"date", QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)},
        {"empty", QVariantMap()},
        {"hash", QVariantHash{{"h", 1}}},
        {"nothing", QVariant()},
    };
    // Expected differs from root where writing converts: string lists and hashes read back as
    // QVariantList and QVariantMap, and the null QVariant entry is not written.
    QVariantMap expected = root;
    expected["control"] = QString("a\uFFFDz"); // not representable in XML 1.0
    expected["list"] = QVariantList{"a", "b"};
    expected["hash"] = QVariantMap{{"h", 1}};
    expected.remove("nothing");
    PropertyListError error;
    EXPECT_EQ(read(platform::PropertyList::write(root), &error), expected)
        << error.message.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath("sub/out.plist");
    // writeFile creates the missing "sub" folder.
    ASSERT_TRUE(platform::PropertyList::writeFile(path, root));
    EXPECT_EQ(platform::PropertyList::readFile(path), expected);
    // Only out.plist remains, so the save leaves no other file behind in the folder.
    EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files), QStringList{"out.plist"});
    // Writing beneath a path that is a file fails, and the earlier file still reads back whole.
    EXPECT_FALSE(platform::PropertyList::writeFile(dir.filePath("sub/out.plist/x"), root));
    EXPECT_EQ(platform::PropertyList::readFile(path), expected);
    // A missing file gives an invalid value and fills the error message.
    EXPECT_FALSE(platform::PropertyList::readFile(dir.filePath("absent.plist"), &error).isValid());
    EXPECT_FALSE(error.message.isEmpty());
}

// readReadableEntries keeps "a" and "c", skips "b" whose integer is bad, stops at the cut-off "d",
// and still reports an error.
TEST(PropertyList, ReadableEntriesOfADamagedDictionary) {
    PropertyListError error;
    const QVariantMap entries = platform::PropertyList::readReadableEntries(
        plist("<dict><key>a</key><integer>1</integer>\n<key>b</key><integer>no</integer>\n"
              "<key>c</key><array><string>x</string></array><key>d</key><stri"),
        &error);
    EXPECT_EQ(entries, (QVariantMap{{"a", 1}, {"c", QVariantList{"x"}}}));
    EXPECT_FALSE(error.message.isEmpty());
}

TEST(Xml, TheSafeOptionSetAndErrorsWithLines) {
    // The option set must include no-network and exclude entity substitution, DTD loading, DTD
    // default attributes, huge limits and recovery mode.
    const int options = platform::xml::safeParseOptions();
    EXPECT_TRUE(options & XML_PARSE_NONET);
    for (const int forbidden :
         {XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_HUGE, XML_PARSE_RECOVER})
        EXPECT_FALSE(options & forbidden) << forbidden;

    // A DTD on a listening socket would be fetched by an unsafe parser; nothing connects.
    QTcpServer server;
    // Listens on a free local port, which the document names as the location of its DTD.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"http://127.0.0.1:" +
                           QByteArray::number(server.serverPort()) + "/r.dtd\">\n<r a=\"1\"/>";
    platform::xml::ParseError error;
    // Parsing succeeds with the DTD unfetched; waitForNewConnection timing out after 50 ms shows
    // nothing connected.
    EXPECT_NE(platform::xml::parse(doc, &error), nullptr);
    EXPECT_FALSE(server.waitForNewConnection(50));

    EXPECT_EQ(platform::xml::parse("<a>\n<b>\n</a>", &error), nullptr);
    EXPECT_EQ(error.line, 3);
    EXPECT_FALSE(error.message.isEmpty());
}
