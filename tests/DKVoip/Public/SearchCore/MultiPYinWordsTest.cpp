// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/MultiPYinWords.h"

#include "SearchFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace searchcore;

namespace {

using Table = std::map<int, std::vector<int>>;

// Walks the sorted array in order and keys each character's reading codes by character. For each
// entry it checks that FindIndexInMultiPYin finds that very entry again.
Table entries(const SearchTree& tree) {
    Table table;
    for (int k = 0; k < tree.iMultiPyCodeSorted.size; ++k) {
        const MultiPYinWord* word = tree.iMultiPyCodeSorted.GetValue(k);
        table[word->iWord] = std::vector<int>(word->iCodes, word->iCodes + word->iCodeNum);
        EXPECT_EQ(FindIndexInMultiPYin(tree, word->iWord), word) << "the table is sorted";
    }
    return table;
}

// Writes the bytes to a file in a temporary directory and loads it into a fresh tree. The
// directory is deleted when dir leaves scope, after the table has been copied out.
Table parse(const QByteArray& content) {
    QTemporaryDir dir;
    const QString path = dir.filePath("multipy.dat");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    SearchTree tree;
    LoadMultiPYinWords(&tree, path);
    return entries(tree);
}

} // namespace

TEST(MultiPYinWords, TokenRules) {
    // A token split across the first 1024-byte chunk: "91CD" ends at byte 1025.
    QByteArray split(1022, ' ');
    split += "91CD 375 37\n";

    // Each row names its case, gives the raw file content and gives the expected table of
    // character to reading codes, with characters written as hex tokens and readings as decimal
    // ones.
    const struct {
        const char* what;
        QByteArray content;
        Table expected;
    } cases[] = {
        {"plain lines",
         "91CD 375 37\n884C 107 336 112\n",
         {{0x91CD, {375, 37}}, {0x884C, {107, 336, 112}}}},
        {"token across the chunk border", split, {{0x91CD, {375, 37}}}},
        {"readings before the first character", "12 13 91CD 375\n", {{0x91CD, {375}}}},
        {"a repeated character is ignored with its readings",
         "91CD 375 37\n91CD 1 2\n5355 56\n",
         {{0x91CD, {375, 37}}, {0x5355, {56}}}},
        {"lower-case letters separate tokens", "91CD 375 4e01 2\n", {{0x91CD, {375, 4, 1, 2}}}},
        {"a letter-ended token is ignored, A12 is reading 12", "91CD ABC A12\n", {{0x91CD, {12}}}},
        {"the first five of seven readings", "91CD 1 2 3 4 5 6 7\n", {{0x91CD, {1, 2, 3, 4, 5}}}},
        {"readings outside the table and the empty syllable",
         "91CD 393 406 999 405 0\n",
         {{0x91CD, {405, 0}}}},
        {"a character above U+FFFF is ignored with its readings",
         "2000B 375 91CD 37\n",
         {{0x91CD, {37}}}},
        {"a character without readings keeps its own", "91CD\n5355 56\n", {{0x5355, {56}}}},
        {"a character with only unusable readings keeps its own",
         "91CD 393 406\n5355 56\n",
         {{0x5355, {56}}}},
        {"unsorted characters are sorted",
         "91CD 375\n5355 56\n",
         {{0x5355, {56}}, {0x91CD, {375}}}},
        {"a very long token", QByteArray(5000, '9') + " 91CD 1\n", {{0x91CD, {1}}}},
        {"binary junk", QByteArray("\x00\xff\x80 91CD\x01 375\xfe", 14), {{0x91CD, {375}}}},
        {"the last token ends with the file", "91CD 37", {{0x91CD, {37}}}},
    };
    // Every row gets its own file and tree, so entries from one case cannot leak into the next.
    for (const auto& row : cases)
        EXPECT_EQ(parse(row.content), row.expected) << row.what;
}

namespace {

// Kept at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture locals.
QStringList warnings;

// Only warnings are kept, so other log output during the load does not change the count checked
// below.
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        warnings.append(message);
}

} // namespace

TEST(MultiPYinWords, MissingFileLeavesTheTableEmptyAndWarns) {
    SearchTree tree;
    warnings.clear();
    // The handler is installed only around the load and the previous one is restored before any
    // assertion can return early.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    EXPECT_EQ(LoadMultiPYinWords(&tree, "/nonexistent/multipy_unicode.dat"), 0);
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("/nonexistent/multipy_unicode.dat"));
    EXPECT_EQ(tree.iMultiPyCodeSorted.size, 0);
    // Even with no table loaded, Word2Code still gives 重 one reading, 375.
    const WordCode code = Word2Code(tree, u'重');
    ASSERT_EQ(code.iCodeNum, 1);
    EXPECT_EQ(code.iCodes[0], 375);
}

TEST(MultiPYinWords, BundledFileHoldsTheMultiReadingCharacters) {
    SearchTree tree;
    // The ":/" prefix reads the file from the Qt resource system, not from disk.
    EXPECT_GT(LoadMultiPYinWords(&tree, ":/bundle/multipy_unicode.dat"), 500);
    const Table table = entries(tree);
    // In the bundled file each character's first reading appears again as its last code, as in
    // 375, 37, 375 for 重.
    EXPECT_EQ(table.at(0x91CD), (std::vector<int>{375, 37, 375}));
    EXPECT_EQ(table.at(0x884C), (std::vector<int>{107, 336, 112, 107}));
    EXPECT_EQ(table.at(0x5355), (std::vector<int>{56, 30, 277, 56}));
    EXPECT_EQ(table.at(0x66FE), (std::vector<int>{27, 365, 27}));
    EXPECT_EQ(table.count(0x7ED9), 0u); // 给: only ji is in the table
}
