// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/StringsTable.h"

#include <QStringDecoder>

namespace platform {

namespace {

// Detects the encoding from the leading bytes, falling back to UTF-8 when nothing is recognised,
// and decodes the whole buffer in one call.
QString decode(const QByteArray& bytes) {
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding)
        encoding = QStringConverter::Utf8;
    QStringDecoder decoder(*encoding);
    QString text = decoder(bytes);
    // A mark left at the start would be read as an unexpected character before the first key, so
    // it is dropped.
    if (text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    return text;
}

// Characters an unquoted key or value may contain: "a.b-c" is one token, while "a b" stops at the
// blank and anything else must be quoted.
bool isBareChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-' || c == u'$' || c == u':' ||
           c == u'/';
}

// One forward pass: at_ is the read position, line_ counts the newlines passed, and error_ holds
// the message of the latest failure, which run clears before each entry.
class Parser {
public:
    explicit Parser(const QString& text) : text_(text) {}

    void run(StringsTable* table);

private:
    // A null QChar at the end, so tests for a quote, "=" or ";" are all false there.
    QChar peek() const { return at_ < text_.size() ? text_.at(at_) : QChar(); }
    bool atEnd() const { return at_ >= text_.size(); }
    // Every move forward goes through here so line_ stays right; the caller must not be at the
    // end.
    void advance() {
        if (text_.at(at_++) == u'\n')
            ++line_;
    }
    // Skips blanks and comments; false (with error_) on an unterminated comment.
    bool skipSpace();
    bool token(QString* out);
    bool quoted(QString* out);
    // Always false, so callers can return it or chain it with &&.
    bool fail(const QString& message) {
        error_ = message;
        return false;
    }
    // After a bad entry: on past the next ";" outside quotes.
    void recover();

    // A reference: the text given to the constructor must outlive the parser.
    const QString& text_;
    qsizetype at_ = 0;
    int line_ = 1;
    QString error_;
};

bool Parser::skipSpace() {
    while (!atEnd()) {
        if (peek().isSpace()) {
            advance();
        } else if (text_.mid(at_, 2) == u"//") {
            while (!atEnd() && peek() != u'\n')
                advance();
        } else if (text_.mid(at_, 2) == u"/*") {
            // The error is reported at the line where the comment opened, although the scan has
            // reached the end of the text.
            const int startLine = line_;
            const qsizetype end = text_.indexOf(u"*/", at_ + 2);
            if (end < 0) {
                while (!atEnd())
                    advance();
                line_ = startLine;
                return fail(QStringLiteral("comment never closed"));
            }
            // Stepped rather than jumped so newlines inside the comment are counted.
            while (at_ < end + 2)
                advance();
        } else {
            return true;
        }
    }
    return true;
}

// Expects the opening quote under the cursor. It returns false both for a bad escape, once the
// closing quote is read, and for a quote never closed, which leaves the cursor at the end.
bool Parser::quoted(QString* out) {
    advance(); // the opening quote
    QString value;
    bool bad = false; // read on to the closing quote, so the next entry starts clean
    while (!atEnd()) {
        const QChar c = peek();
        advance();
        if (c == u'"') {
            *out = value;
            return !bad;
        }
        if (c != u'\\') {
            value += c;
            continue;
        }
        // A backslash as the last character falls through to "text never closed".
        if (atEnd())
            break;
        const QChar e = peek();
        advance();
        switch (e.unicode()) {
        case u'n':
            value += u'\n';
            break;
        case u't':
            value += u'\t';
            break;
        case u'r':
            value += u'\r';
            break;
        case u'U':
        case u'u': {
            bool ok = false;
            const uint code = text_.mid(at_, 4).toUInt(&ok, 16);
            if (!ok || at_ + 4 > text_.size()) {
                // The escape is dropped and the characters after it are read as plain text up to
                // the closing quote.
                bad = !fail(QStringLiteral("\\U needs four hex digits"));
                break;
            }
            for (int i = 0; i < 4; ++i)
                advance();
            // Four hex digits never exceed 0xFFFF, so one UTF-16 unit holds the code.
            value += QChar(char16_t(code));
            break;
        }
        default: // \" \\ \' and any other escaped character stand for themselves
            value += e;
        }
    }
    return fail(QStringLiteral("text never closed"));
}

// A quoted text, or else the longest run of bare characters; an empty run is an error that names
// the character found.
bool Parser::token(QString* out) {
    if (peek() == u'"')
        return quoted(out);
    const qsizetype start = at_;
    while (!atEnd() && isBareChar(peek()))
        advance();
    if (at_ == start)
        return fail(atEnd() ? QStringLiteral("entry cut short")
                            : QStringLiteral("unexpected \"%1\"").arg(peek()));
    *out = text_.mid(start, at_ - start);
    return true;
}

// A backslash inside quotes skips the next character, so in "a\";b"; the escaped quote does not
// end the text and the inner ";" is passed over.
void Parser::recover() {
    bool inQuotes = false;
    while (!atEnd()) {
        const QChar c = peek();
        advance();
        if (inQuotes && c == u'\\' && !atEnd())
            advance();
        else if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && c == u';')
            return;
    }
}

// One entry per loop; only an unclosed comment ends parsing early, since it has already consumed
// the rest of the text.
void Parser::run(StringsTable* table) {
    while (true) {
        error_.clear();
        if (!skipSpace()) {
            table->errors.append({line_, error_});
            return;
        }
        if (atEnd())
            return;
        // Errors are reported at the line where the entry began, not where it failed.
        const int entryLine = line_;
        QString key;
        QString value;
        bool missingSemicolon = false;
        bool ok = token(&key) && skipSpace();
        if (ok && peek() == u';') {
            value = key; // "key"; stands for "key" = "key";
        } else if (ok) {
            ok = (peek() == u'=' || fail(QStringLiteral("\"=\" expected after the key")));
            if (ok) {
                advance();
                ok = skipSpace() && token(&value) && skipSpace();
                if (ok && peek() != u';') {
                    // For "a" = "b" "c" = "d"; the first pair is reported and parsing resumes at
                    // "c", keeping the second pair.
                    missingSemicolon = true;
                    ok = fail(QStringLiteral("\";\" expected after the value"));
                }
            }
        }
        if (ok) {
            advance();
            // A repeated key replaces the earlier value.
            table->entries.insert(key, value);
            continue;
        }
        table->errors.append({entryLine, error_});
        // A whole pair without its ";" ends where the next entry starts; else skip past ";".
        if (!missingSemicolon)
            recover();
    }
}

} // namespace

// Entries before and after a bad one are kept; the errors list says which were skipped.
StringsTable StringsTable::parse(const QByteArray& bytes) {
    StringsTable table;
    const QString text = decode(bytes);
    Parser(text).run(&table);
    return table;
}

} // namespace platform
