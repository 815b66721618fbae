// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Log.h"
#include "support/LogCapture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using platform::objectByPath;

// isEmpty is true for null and empty strings but not for a space; trim strips tabs, CR and LF at
// both ends; textOfValue gives true as "1" and a null string for maps and invalid values.
TEST(Text, EmptinessTrimAndTextOfValues) {
    EXPECT_TRUE(platform::isEmpty(QString()));
    EXPECT_TRUE(platform::isEmpty(QString("")));
    EXPECT_FALSE(platform::isEmpty(" "));
    EXPECT_EQ(platform::trim(" \t\n a b \r\n"), "a b");
    EXPECT_EQ(platform::textOfValue(6061), "6061");
    EXPECT_EQ(platform::textOfValue(true), "1");
    EXPECT_EQ(platform::textOfValue(1.5), "1.5");
    EXPECT_TRUE(platform::textOfValue(QVariantMap()).isNull());
    EXPECT_TRUE(platform::textOfValue(QVariant()).isNull());
}

// objectByPath splits the path on "/" and looks up each part in nested maps; empty parts are
// looked up as the empty key.
TEST(Text, ObjectByPath) {
    const QVariantMap root = {
        {"a", QVariantMap{{"b", QVariantMap{{"c", "deep"}}}, {"", "empty key"}, {"n", 5}}},
        {"text", "plain"},
        {"", QVariantMap{{"x", "under the empty key"}}},
    };
    struct Row {
        const char* path;
        QVariant expected;
    };
    // Trace: "a/" splits into "a" and "", so the lookup lands on a's empty key; "a//c" asks a's
    // empty key for "c", but that value is text, so nothing is found.
    const Row rows[] = {
        {"a/b/c", "deep"},
        {"a/b", QVariantMap{{"c", "deep"}}},
        {"a/n", 5}, // the last value may be of any kind
        {"text", "plain"},
        {"text/more", QVariant()},     // a path through a text
        {"a/n/x", QVariant()},         // through a number
        {"a/", "empty key"},           // a trailing "/" looks up the empty key
        {"/x", "under the empty key"}, // so does a leading one
        {"a//c", QVariant()},          // empty parts count
        {"missing/b", QVariant()},
        {"a/missing", QVariant()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(objectByPath(root, row.path), row.expected) << row.path;
    // A non-map root or an invalid value gives an invalid result, and a QVariantHash is searched
    // like a map.
    EXPECT_FALSE(objectByPath(QVariant("text"), "a").isValid());
    EXPECT_FALSE(objectByPath(QVariant(), "").isValid());
    EXPECT_EQ(objectByPath(QVariantHash{{"h", 1}}, "h"), 1);
}

// redactUrl drops the user info and the fragment, keeps scheme, host, port and path, and replaces
// each query value with "…"; a key without "=" stays as is, and "k=" with an empty value still
// becomes "k=…".
TEST(Log, RedactUrlKeepsTheShapeAndHidesValues) {
    struct Row {
        const char* url;
        const char* redacted;
    };
    const Row rows[] = {
        {"https://user:pw@api.example.test:8443/v1/login?phone=138&sign=ab12#frag",
         "https://api.example.test:8443/v1/login?phone=…&sign=…"},
        {"http://example.test/path", "http://example.test/path"},
        {"http://example.test/?flag&k=", "http://example.test/?flag&k=…"},
        {"http://example.test/a%20b?q=%E4%B8%AD", "http://example.test/a%20b?q=…"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::redactUrl(QUrl(row.url)), QString::fromUtf8(row.redacted)) << row.url;
}

// redactForm masks only the values of secret-named keys, "Sign" with a capital among them, and
// lets other pairs, empty pairs between "&&" and text without "=" pass through.
TEST(Log, RedactFormMasksSecretFields) {
    struct Row {
        const char* form;
        const char* redacted;
    };
    const Row rows[] = {
        {"phone=138&password=secret&code=1", "phone=138&password=…&code=1"},
        {"Sign=abc&appKey=k&pwd=p&accessToken=t&passwd=x",
         "Sign=…&appKey=…&pwd=…&accessToken=…&passwd=…"},
        {"plain", "plain"},
        {"", ""},
        {"a=1&&token=", "a=1&&token=…"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::redactForm(row.form), QString::fromUtf8(row.redacted)) << row.form;
}

// A captured line starts with a UTC millisecond timestamp, the level letter W and the category
// name.
TEST(Log, LinesCarryTimeAndCategory) {
    LogCapture log;
    qCWarning(lcFoundation) << "hello" << platform::redactForm("password=hunter2");
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(
        QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z W dkvoip\.foundation: )")
            .match(log.lines().first())
            .hasMatch())
        << log.lines().first().toStdString();
    // The masked form keeps the password's value out of every captured line.
    log.expectNeverContains("hunter2");
}
