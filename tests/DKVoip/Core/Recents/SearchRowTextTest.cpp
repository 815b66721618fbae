// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/SearchRowText.h"

#include <gtest/gtest.h>

namespace {

// The row's text with each red character in brackets.
QString marked(const RowText& row) {
    // Builds the row's text with brackets around each character that lies inside a red run; runs
    // of other colours leave characters plain.
    QString out;
    for (qsizetype i = 0; i < row.text.size(); ++i) {
        bool red = false;
        for (const ui::TextRun& r : row.runs)
            red = red || (i >= r.start && i < r.start + r.length && r.color == QColor(Qt::red));
        out += red ? QStringLiteral("[%1]").arg(row.text[i]) : QString(row.text[i]);
    }
    return out;
}

// Match positions index the pinyin. A row shows the name, a blank and the pinyin, unless the
// pinyin is the name itself or the name is a single blank. The positions 99 and -1 fall outside
// the pinyin and mark nothing.
TEST(SearchRowTextTest, NameRows) {
    const struct {
        QString name, pinyin;
        QList<int> matchPos;
        QString shown;
    } cases[] = {
        {QStringLiteral("张三"), "zhangsan", {0, 5}, QStringLiteral("张三 [z]hang[s]an")},
        {QStringLiteral("Mona"), "mona", {0}, "[M]ona"}, // the pinyin is in the name
        {" ", "13800138000", {0, 1}, "[1][3]800138000"}, // no name: the pinyin alone
        {QStringLiteral("李四"), "lisi", {2, 99, -1}, QStringLiteral("李四 li[s]i")},
        {QStringLiteral("王五"), "", {0}, QStringLiteral("王五")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marked(SearchRowText::nameRow(c.name, c.pinyin, c.matchPos)), c.shown)
            << c.shown.toStdString();
}

// Only the first occurrence of the query is marked; a missing or empty query leaves the number
// plain.
TEST(SearchRowTextTest, PhoneDetailMarksTheFirstOccurrence) {
    EXPECT_EQ(marked(SearchRowText::phoneDetail("13800138000", "138")), "[1][3][8]00138000");
    EXPECT_EQ(marked(SearchRowText::phoneDetail("02166666666", "66")), "021[6][6]666666");
    EXPECT_EQ(marked(SearchRowText::phoneDetail("13800138000", "99")), "13800138000");
    EXPECT_EQ(marked(SearchRowText::phoneDetail("13800138000", "")), "13800138000");
}

} // namespace
