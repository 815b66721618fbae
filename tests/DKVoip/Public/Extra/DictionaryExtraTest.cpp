// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Extra/DictionaryExtra.h"

#include <gtest/gtest.h>

namespace {

// A parsed reply: repeated elements are stored as "Element", "Element1", ...
const QVariantMap kReply{
    {"Application",
     QVariantMap{
         {"version", QStringLiteral("1.1")},
         {"code", 702},
         {"ratio", 2.5},
         {"enabled", true},
         {"list", QVariantList{1, 2}},
         {"", QStringLiteral("empty key")},
         {"switches", QVariantMap{{"Element", QStringLiteral("a")},
                                  {"Element1", QStringLiteral("b")},
                                  {"Element2", QStringLiteral("c")}}},
     }},
};

// Paths are split at "/". Numbers and booleans come back as text (702 gives "702", true gives
// "1"). Maps, lists, missing keys and a step through a text give a null string.
TEST(DictionaryExtra, GetStringByKey) {
    const struct {
        QString path;
        QString text; // null: no text
    } cases[] = {
        {"Application/version", "1.1"},
        {"Application/code", "702"},
        {"Application/ratio", "2.5"},
        {"Application/enabled", "1"},
        {"Application/", "empty key"},       // a trailing "/" looks up the empty key
        {"Application/switches", QString()}, // a dictionary is no text
        {"Application/list", QString()},
        {"Application/version/more", QString()}, // a step through a text
        {"Application/missing", QString()},
        {"Nothing/version", QString()},
    };
    for (const auto& c : cases) {
        const QString text = DictionaryExtra::getStringByKey(kReply, c.path);
        EXPECT_EQ(text, c.text) << c.path.toStdString();
        // EXPECT_EQ on QString treats null and empty as equal, so nullness is checked on its own.
        EXPECT_EQ(text.isNull(), c.text.isNull()) << c.path.toStdString();
    }
}

// Without a type, any value at the path is returned, a map included. With a type, a value of
// another type comes back invalid.
TEST(DictionaryExtra, GetObjectByKeyWithAndWithoutAType) {
    EXPECT_EQ(DictionaryExtra::getObjectByKey(kReply, QStringLiteral("Application/switches"))
                  .toMap()
                  .size(),
              3);
    EXPECT_FALSE(
        DictionaryExtra::getObjectByKey(kReply, QStringLiteral("Application/version/x")).isValid());
    const QString path = QStringLiteral("Application/version");
    EXPECT_EQ(DictionaryExtra::getObjectByKey(kReply, path, QMetaType::fromType<QString>()),
              QVariant(QStringLiteral("1.1")));
    EXPECT_FALSE(DictionaryExtra::getObjectByKey(kReply, path, QMetaType::fromType<QVariantMap>())
                     .isValid());
}

// Element keys are ordered by their numeric suffix, in lower case as well. The order of other keys
// is unspecified, so the test sorts them before comparing.
TEST(DictionaryExtra, AllSortedKeysFollowsTheElementNaming) {
    const QStringList elements{"Element", "Element1", "Element2"};
    EXPECT_EQ(DictionaryExtra::allSortedKeys({{"Element2", 3}, {"Element", 1}, {"Element1", 2}}),
              elements);
    EXPECT_EQ(DictionaryExtra::allSortedKeys({{"element1", 2}, {"element", 1}}),
              QStringList({"element", "element1"}));
    QStringList plain = DictionaryExtra::allSortedKeys({{"b", 1}, {"a", 2}});
    plain.sort();
    EXPECT_EQ(plain, QStringList({"a", "b"}));
    EXPECT_TRUE(DictionaryExtra::allSortedKeys({}).isEmpty());
}

// Values are collected as Element, Element1, … up to the map's entry count.
TEST(DictionaryExtra, GetArrayByStringSkipsMissingElements) {
    EXPECT_EQ(DictionaryExtra::getArrayByString(kReply, QStringLiteral("Application/switches")),
              QVariantList({"a", "b", "c"}));
    // "Element2" is expected by the count but absent: it is left out, not a hole.
    const QVariantMap gap{
        {"list", QVariantMap{{"Element", "a"}, {"Element1", "b"}, {"other", "x"}}}};
    // gap has three entries, so Element2 is looked for and skipped, and "other" is never read.
    EXPECT_EQ(DictionaryExtra::getArrayByString(gap, QStringLiteral("list")),
              QVariantList({"a", "b"}));
    // A text or a missing path gives an empty list.
    EXPECT_TRUE(
        DictionaryExtra::getArrayByString(kReply, QStringLiteral("Application/version")).isEmpty());
    EXPECT_TRUE(DictionaryExtra::getArrayByString(kReply, QStringLiteral("Missing")).isEmpty());
}

} // namespace
