// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/AddressBook/VCardParser.h"

#include "Platform/AddressBook/AddressBookLog.h"

#include <QSet>
#include <QStringDecoder>
#include <optional>

namespace platform {

namespace {

// Parses vCard bytes in one pass. Reader::read splits the input into physical lines and joins
// folded and quoted-printable continuations into one LogicalLine; flush then hands each finished
// line to handle. handle splits a line into a Property, opens a card on BEGIN:VCARD, and fills the
// open card from N, FN, ORG, TEL and UID, using decode and components to read the values. Between
// lines, Reader keeps the open card, its FN, whether it declared version 2.1, and a warning count
// that stops listing faults after kMaxWarningsPerSource per source.
constexpr int kMaxWarningsPerSource = 10;

// One property line after unfolding.
struct LogicalLine {
    QByteArray text;
    // Number of the first physical line; 0 means no line is pending.
    int line = 0;
    bool quotedPrintable = false;
    // Set once the joined text passes kMaxLineBytes. The text is then dropped, and flush reports
    // the line instead of handling it.
    bool tooLong = false;
};

struct Property {
    QByteArray name; // upper case, group prefix removed
    QByteArray value;
    QByteArray charset;
    bool quotedPrintable = false;
    bool base64 = false;
};

// Index of the first ':' outside double quotes, or -1.
qsizetype valueColon(const QByteArray& text) {
    // A quote toggles the state, so a ':' inside a quoted parameter such as X-A="a:b" is not taken
    // as the value separator.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

bool isQuotedPrintableLine(const QByteArray& text) {
    const qsizetype colon = valueColon(text);
    // Only the name and parameters are searched: "NOTE;ENCODING=QUOTED-PRINTABLE:x" counts, but a
    // value containing that word does not.
    return colon > 0 && text.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

std::optional<Property> splitProperty(const QByteArray& text) {
    const qsizetype colon = valueColon(text);
    // -1 (no colon) and 0 (empty name) are both malformed.
    if (colon <= 0)
        return std::nullopt;
    Property property;
    property.value = text.mid(colon + 1);
    const QList<QByteArray> parts = text.left(colon).split(';');
    QByteArray name = parts.first().trimmed().toUpper();
    // Without a dot, lastIndexOf gives -1 and mid(0) keeps the whole name; "ITEM1.TEL" becomes
    // "TEL".
    property.name = name.mid(name.lastIndexOf('.') + 1);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray& part = parts.at(i);
        const qsizetype equals = part.indexOf('=');
        const QByteArray key = (equals < 0 ? part : part.left(equals)).trimmed().toUpper();
        // A bare parameter, as in "TEL;QUOTED-PRINTABLE:", uses its key as its value, so the
        // checks below match it too.
        QByteArray value = equals < 0 ? key : part.mid(equals + 1).trimmed();
        // A single '"' starts and ends with a quote, but the size check leaves it as it is.
        if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        const QByteArray upper = value.toUpper();
        if (key == "CHARSET")
            property.charset = value;
        else if (upper == "QUOTED-PRINTABLE")
            property.quotedPrintable = true;
        else if (upper == "BASE64" || (key == "ENCODING" && upper == "B"))
            property.base64 = true;
    }
    return property;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both hex digits must be present and valid; otherwise the '=' is copied as is. "A=3D"
        // gives "A=", and a trailing "5=" stays "5=".
        if (text[i] == '=' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            out.append(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

// Splits at unescaped ';' and resolves the escapes \n \N \, \; \\ in each component.
QStringList components(const QString& value) {
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end of the value falls to the last branch and is kept.
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            if (next == u'n' || next == u'N')
                current += u'\n';
            else if (next == u',' || next == u';' || next == u'\\')
                current += next;
            else
                current += QString(c) + next;
        } else if (c == u';') {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last component is always appended, so an empty value gives one empty component and "a;"
    // gives two.
    parts.append(current);
    return parts;
}

QString unescaped(const QString& value) {
    // Escapes are resolved but no fields are split, so "a\;b;c" becomes "a;b;c".
    return components(value).join(u';');
}

class Reader {
public:
    explicit Reader(const QString& source) : source_(source) {}

    QList<VCard> read(const QByteArray& bytes);

private:
    void warn(int line, const QString& what);
    void flush(LogicalLine& line);
    void handle(const LogicalLine& line);
    void finishCard();
    QString decode(const Property& property, int line);

    const QString source_;
    QList<VCard> cards_;
    std::optional<VCard> card_;
    QString formattedName_;  // FN of the open card
    bool version21_ = false; // 2.1 keeps the blank that starts a folded line
    QSet<QByteArray> warnedCharsets_;
    int warnings_ = 0;
};

void Reader::warn(int line, const QString& what) {
    // Counting continues past the limit, so the notice about further faults is written only once.
    ++warnings_;
    if (warnings_ <= kMaxWarningsPerSource)
        qCWarning(lcAddressBook).noquote()
            << QStringLiteral("%1:%2:").arg(source_).arg(line) << what;
    else if (warnings_ == kMaxWarningsPerSource + 1)
        qCWarning(lcAddressBook).noquote() << source_ << "has further faults, not listed";
}

QList<VCard> Reader::read(const QByteArray& input) {
    QByteArrayView bytes(input);
    // Without this, a UTF-8 byte-order mark would become part of the first property's name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    LogicalLine current;
    int lineNumber = 0;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView physical = bytes.sliced(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Both CRLF and LF line ends are accepted.
        if (physical.endsWith('\r'))
            physical.chop(1);

        const bool folded = physical.startsWith(' ') || physical.startsWith('\t');
        // A quoted-printable line ending in '=' continues on the next line, whether or not that
        // line starts with a blank.
        const bool softBreak = current.quotedPrintable && current.text.endsWith('=');
        // current.line > 0 means a line is pending. An indented line with nothing before it falls
        // through and is read as a new line.
        if (current.line > 0 && (folded || softBreak)) {
            if (softBreak)
                current.text.chop(1);
            const QByteArrayView rest =
                folded && !softBreak && !version21_ ? physical.sliced(1) : physical;
            if (current.text.size() + rest.size() > VCardParser::kMaxLineBytes)
                current.tooLong = true;
            // Once the line is too long, the text stays empty for the rest of it, so later pieces
            // are not collected.
            if (current.tooLong)
                current.text.clear();
            else
                current.text.append(rest);
            continue;
        }
        // Any line that is not a continuation first completes the pending one.
        flush(current);
        if (physical.trimmed().isEmpty())
            continue;
        current.line = lineNumber;
        // A first physical line over the limit is not copied at all.
        current.tooLong = physical.size() > VCardParser::kMaxLineBytes;
        if (!current.tooLong) {
            current.text = physical.toByteArray();
            // Decided from the first line only, so that its soft breaks can be joined above.
            current.quotedPrintable = isQuotedPrintableLine(current.text);
        }
    }
    flush(current);
    // A card still open at the end of the input is kept, without the "card without END" warning
    // that a new BEGIN gives.
    if (card_)
        finishCard();
    return cards_;
}

void Reader::flush(LogicalLine& line) {
    if (line.line > 0) {
        if (line.tooLong)
            warn(line.line, QStringLiteral("line longer than 64 KiB skipped"));
        else
            handle(line);
    }
    line = LogicalLine();
}

QString Reader::decode(const Property& property, int line) {
    const QByteArray bytes =
        property.quotedPrintable ? decodeQuotedPrintable(property.value) : property.value;
    // "UTF-8" in any letter case, and an absent CHARSET, both take the fromUtf8 path.
    if (!property.charset.isEmpty() && property.charset.toUpper() != "UTF-8") {
        QStringDecoder decoder(property.charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
        // Each unknown charset is reported once per source, however many values use it.
        if (!warnedCharsets_.contains(property.charset)) {
            warnedCharsets_.insert(property.charset);
            warn(line, QStringLiteral("unknown charset %1, read as UTF-8")
                           .arg(QString::fromLatin1(property.charset)));
        }
    }
    return QString::fromUtf8(bytes);
}

void Reader::finishCard() {
    // A card exported with only a formatted name keeps it as the first name.
    if (card_->firstName.isEmpty() && card_->lastName.isEmpty())
        card_->firstName = formattedName_;
    cards_.append(*card_);
    card_.reset();
    formattedName_.clear();
}

void Reader::handle(const LogicalLine& line) {
    const std::optional<Property> property = splitProperty(line.text);
    if (!property) {
        warn(line.line, QStringLiteral("malformed line skipped"));
        return;
    }
    const QByteArray& name = property->name;
    // BEGIN is accepted even inside an open card; that card is closed and kept first.
    if (name == "BEGIN" && property->value.trimmed().toUpper() == "VCARD") {
        if (card_) {
            warn(line.line, QStringLiteral("card without END"));
            finishCard();
        }
        card_ = VCard();
        card_->line = line.line;
        // Reset for each card and set only when its VERSION line is read, so lines before VERSION
        // are unfolded without keeping the blank.
        version21_ = false;
        return;
    }
    // Lines outside a card, and base64 values, are dropped without a warning.
    if (!card_ || property->base64)
        return;
    if (name == "END") {
        finishCard();
    } else if (name == "N") {
        // N is family;given;…. Missing parts become empty through value(), so "N:Doe" gives last
        // name "Doe" and an empty first name.
        const QStringList parts = components(decode(*property, line.line));
        card_->lastName = parts.value(0).trimmed();
        card_->firstName = parts.value(1).trimmed();
    } else if (name == "FN") {
        formattedName_ = unescaped(decode(*property, line.line)).trimmed();
    } else if (name == "ORG") {
        // Only the first component is kept; anything after an unescaped ';' is dropped.
        card_->organization = components(decode(*property, line.line)).value(0).trimmed();
    } else if (name == "TEL") {
        const QString number = unescaped(decode(*property, line.line)).trimmed();
        if (!number.isEmpty())
            card_->phones.append(number);
    } else if (name == "VERSION") {
        // Compared on the raw value, without decoding or unescaping.
        version21_ = property->value.trimmed() == "2.1";
    } else if (name == "UID") {
        card_->uid = decode(*property, line.line).trimmed();
    }
}

} // namespace

QList<VCard> VCardParser::parse(const QByteArray& bytes, const QString& source) {
    return Reader(source).read(bytes);
}

} // namespace platform
