// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Bundle.h"
#include "BuildInfo.h"
#include "Platform/Foundation/StringsTable.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::Bundle;
using platform::StringsTable;

namespace {

// The byte-order mark written here is what lets StringsTable::parse tell UTF-16LE from UTF-16BE.
QByteArray utf16(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// Points the bundle at `dir` for one test and back at ":/bundle" afterwards.
class TestBundleDir {
public:
    // The constructor replaces the bundle's search folders with the temporary folder alone; the
    // destructor's empty list restores the default.
    TestBundleDir() { Bundle::main().setResourceDirsForTesting({dir.path()}); }
    ~TestBundleDir() { Bundle::main().setResourceDirsForTesting({}); }
    // The ASSERT only returns from write(); the test carries on after a failed write.
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Members are destroyed after the destructor body runs, so the bundle is pointed away before
    // this folder is deleted.
    QTemporaryDir dir;
};

} // namespace

TEST(StringsTable, ReadsGoodAndSkipsOnlyTheBadEntries) {
    struct Row {
        const char* name;
        QByteArray bytes;
        QHash<QString, QString> entries;
        // 1-based line of each skipped entry, in the order reported.
        QList<int> errorLines;
    };
    // Mixes a block comment, a line comment, and an entry with no spaces around '='.
    const QString mixed =
        QStringLiteral("/* header */\n\"k1\" = \"昨天\";\n// note\n\"k2\"=\"a\";");
    const Row rows[] = {
        {"plain and comments", mixed.toUtf8(), {{"k1", "昨天"}, {"k2", "a"}}, {}},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + mixed.toUtf8(), {{"k1", "昨天"}, {"k2", "a"}}, {}},
        {"UTF-16LE with BOM",
         utf16(mixed, QStringConverter::Utf16LE),
         {{"k1", "昨天"}, {"k2", "a"}},
         {}},
        {"UTF-16BE with BOM",
         utf16(mixed, QStringConverter::Utf16BE),
         {{"k1", "昨天"}, {"k2", "a"}},
         {}},
        {"escapes",
         R"("q" = "say \"hi\"\\ \n\t\U4E2D\u6587"; "k\"ey" = "v";)",
         {{"q", "say \"hi\"\\ \n\t中文"}, {"k\"ey", "v"}},
         {}},
        {"bare words and a key alone",
         "DKNight = night;\n\"same\";",
         {{"DKNight", "night"}, {"same", "same"}},
         {}},
        {"missing equals skipped",
         "\"a\" = \"1\";\n\"b\" \"2\";\n\"c\" = \"3\";",
         {{"a", "1"}, {"c", "3"}},
         {2}},
        {"missing semicolon skipped", "\"a\" = \"1\"\n\"c\" = \"3\";", {{"c", "3"}}, {1}},
        {"bad \\U skipped", "\"a\" = \"\\Uzz12\";\n\"c\" = \"3\";", {{"c", "3"}}, {1}},
        {"garbage between entries",
         "\"a\" = \"1\";\n@@@ ;\n\"c\" = \"3\";",
         {{"a", "1"}, {"c", "3"}},
         {2}},
        {"text never closed", "\"a\" = \"1\";\n\"b\" = \"2;\n", {{"a", "1"}}, {2}},
        {"comment never closed", "\"a\" = \"1\";\n/* open\n\"b\" = \"2\";", {{"a", "1"}}, {2}},
        {"empty", "", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // SCOPED_TRACE puts the row's name on any failure inside this iteration.
        const StringsTable table = StringsTable::parse(row.bytes);
        EXPECT_EQ(table.entries, row.entries);
        QList<int> lines;
        for (const StringsTable::Error& error : table.errors) {
            lines << error.line;
            // Every reported error must carry a message as well as its line.
            EXPECT_FALSE(error.message.isEmpty());
        }
        EXPECT_EQ(lines, row.errorLines);
    }
}

TEST(Bundle, ShippedTextsAndFallbacks) {
    const Bundle& bundle = Bundle::main();
    const std::pair<const char*, const char*> shipped[] = {
        {"DKYesterday", "昨天"}, {"DKMorning", "上午"},   {"DKMidday", "中午"},
        {"DKAfternoon", "下午"}, {"DKNight", "晚上"},     {"DKSunday", "星期日"},
        {"DKMonday", "星期一"},  {"DKTuesday", "星期二"}, {"DKWendesday", "星期三"},
        {"DKThusday", "星期四"}, {"DKFriday", "星期五"},  {"DKSaturday", "星期六"},
    };
    // Each key must give its shipped Chinese text; the empty default would reveal a missing entry.
    for (const auto& [key, text] : shipped)
        EXPECT_EQ(bundle.localizedString(key, ""), QString::fromUtf8(text)) << key;
    // A key with no entry returns the given default unchanged, including an empty default.
    EXPECT_EQ(bundle.localizedString("Unknown number", "Unknown number"), "Unknown number");
    EXPECT_EQ(bundle.localizedString("missing", ""), "");
    EXPECT_TRUE(bundle.pathForResource("Localizable", "strings").startsWith(":/bundle/"));
    // A missing resource gives a null QString, not merely an empty one.
    EXPECT_TRUE(bundle.pathForResource("nothing", "here").isNull());
}

TEST(Bundle, VersionFacts) {
    const Bundle& bundle = Bundle::main();
    // Both version values come from the build's BuildInfo constants. The short one must be exactly
    // major.minor, and a key absent from the info gives an invalid QVariant.
    EXPECT_EQ(bundle.infoValue("CFBundleVersion").toString(), QString(buildinfo::kVersion));
    EXPECT_EQ(bundle.infoValue("CFBundleShortVersionString").toString(),
              QString(buildinfo::kShortVersion));
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+$")
                    .match(bundle.infoValue("CFBundleShortVersionString").toString())
                    .hasMatch());
    EXPECT_FALSE(bundle.infoValue("CFBundleIdentifier").isValid());
}

// With the test folder as the only search folder, DKNight takes the test text. DKMorning gets the
// caller's default, not the shipped text, so the shipped table is not consulted. Each faulty file
// is logged as path:line.
TEST(Bundle, TestDirectoriesComeFirstAndBadFilesAreReported) {
    TestBundleDir test;
    test.write("Localizable.strings", "\"DKNight\" = \"night\";\n\"broken\" \"x\";\n");
    test.write("Good.plist", "<plist version=\"1.0\"><dict><key>Urls</key><dict/></dict></plist>");
    test.write("Bad.plist", "<plist version=\"1.0\">\n<dict><key>a</key>\n</plist>");
    test.write("List.plist", "<plist version=\"1.0\"><array/></plist>");
    test.write("raw.bin", "\x01\x02");

    LogCapture log;
    const Bundle& bundle = Bundle::main();
    EXPECT_EQ(bundle.localizedString("DKNight", ""), "night");
    EXPECT_EQ(bundle.localizedString("DKMorning", "fallback"), "fallback");
    EXPECT_TRUE(log.contains(test.dir.filePath("Localizable.strings") + ":2:"));

    EXPECT_EQ(bundle.dataForResource("raw", "bin"), QByteArray("\x01\x02"));
    EXPECT_EQ(bundle.plistForResource("Good").value("Urls"), QVariantMap());
    EXPECT_TRUE(bundle.plistForResource("Bad").isEmpty());
    EXPECT_TRUE(log.contains(test.dir.filePath("Bad.plist") + ":3:"));
    // A property list whose root is an array, not a dictionary, gives an empty map, as does a
    // missing file.
    EXPECT_TRUE(bundle.plistForResource("List").isEmpty());
    EXPECT_TRUE(bundle.plistForResource("Absent").isEmpty());
    EXPECT_TRUE(log.contains("Absent.plist"));
}
