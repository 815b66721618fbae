// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PrivateFiles.h"
#include "Platform/Foundation/VariantKind.h"
#include "Platform/Foundation/Xml.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <cmath>
#include <sys/stat.h>

namespace platform {

namespace {

// Reads one value element; the first fault stops the reader.
class Reader {
public:
    QVariant value(xmlNode* node);
    bool failed() const { return !error_.message.isEmpty(); }
    const PropertyListError& error() const { return error_; }
    void clearError() { error_ = {}; }

    static bool isName(const xmlNode* node, const char* name) {
        return xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
    }
    static QString nameOf(const xmlNode* node) {
        return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
    }
    // Element children only; anything else but blanks and comments is a fault.
    bool elementChildren(xmlNode* node, std::vector<xmlNode*>* out);
    QVariant fail(const xmlNode* node, const QString& message) {
        if (!failed())
            error_ = {message, node ? int(xmlGetLineNo(node)) : 0};
        return {};
    }
    bool refuse(const xmlNode* node, const QString& message) {
        fail(node, message);
        return false;
    }
    // Text and CDATA only: entity references are refused rather than expanded.
    bool text(xmlNode* node, QString* out);

private:
    QVariant dict(xmlNode* node);
    QVariant array(xmlNode* node);

    PropertyListError error_;
};

bool isBlank(const xmlChar* content) {
    for (const xmlChar* c = content; c && *c; ++c) {
        if (!(*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r'))
            return false;
    }
    return true;
}

bool Reader::elementChildren(xmlNode* node, std::vector<xmlNode*>* out) {
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            out->push_back(child);
        else if (child->type == XML_TEXT_NODE && !isBlank(child->content))
            return refuse(child, QStringLiteral("unexpected text in <%1>").arg(nameOf(node)));
        else if (child->type == XML_ENTITY_REF_NODE)
            return refuse(child, QStringLiteral("entity references are not read"));
    }
    return true;
}

bool Reader::text(xmlNode* node, QString* out) {
    QByteArray bytes;
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            bytes += reinterpret_cast<const char*>(child->content);
        else if (child->type == XML_ENTITY_REF_NODE)
            return refuse(child, QStringLiteral("entity references are not read"));
        else if (child->type == XML_ELEMENT_NODE)
            return refuse(child,
                          QStringLiteral("<%1> inside <%2>").arg(nameOf(child), nameOf(node)));
    }
    *out = QString::fromUtf8(bytes);
    return true;
}

QVariant Reader::dict(xmlNode* node) {
    std::vector<xmlNode*> children;
    if (!elementChildren(node, &children))
        return {};
    QVariantMap map;
    for (size_t i = 0; i < children.size(); i += 2) {
        if (!isName(children[i], "key"))
            return fail(
                children[i],
                QStringLiteral("<%1> where <key> belongs in <dict>").arg(nameOf(children[i])));
        if (i + 1 == children.size())
            return fail(children[i], QStringLiteral("<key> without a value"));
        QString key;
        if (!text(children[i], &key))
            return {};
        const QVariant item = value(children[i + 1]);
        if (failed())
            return {};
        map.insert(key, item);
    }
    return map;
}

QVariant Reader::array(xmlNode* node) {
    std::vector<xmlNode*> children;
    if (!elementChildren(node, &children))
        return {};
    QVariantList list;
    for (xmlNode* child : children) {
        list.append(value(child));
        if (failed())
            return {};
    }
    return list;
}

QVariant Reader::value(xmlNode* node) {
    if (isName(node, "dict"))
        return dict(node);
    if (isName(node, "array"))
        return array(node);
    if (isName(node, "true") || isName(node, "false")) {
        std::vector<xmlNode*> children;
        if (!elementChildren(node, &children))
            return {};
        if (!children.empty())
            return fail(node, QStringLiteral("<%1> must be empty").arg(nameOf(node)));
        return isName(node, "true");
    }
    QString content;
    if (!text(node, &content))
        return {};
    if (isName(node, "string"))
        return content;
    const QString trimmed = content.trimmed();
    if (isName(node, "integer")) {
        bool ok = false;
        const qint64 number = trimmed.toLongLong(&ok, 10);
        if (!ok)
            return fail(node, QStringLiteral("bad integer \"%1\"").arg(trimmed));
        return number;
    }
    if (isName(node, "real")) {
        bool ok = false;
        const double number = QLocale::c().toDouble(trimmed, &ok);
        if (!ok)
            return fail(node, QStringLiteral("bad real \"%1\"").arg(trimmed));
        return number;
    }
    if (isName(node, "date")) {
        QDateTime date = QDateTime::fromString(trimmed, Qt::ISODate);
        if (!date.isValid() || !trimmed.endsWith(u'Z'))
            return fail(node, QStringLiteral("bad date \"%1\"").arg(trimmed));
        return date.toUTC();
    }
    if (isName(node, "data")) {
        QByteArray base64 = trimmed.toLatin1();
        base64.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
        auto decoded =
            QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(node, QStringLiteral("bad base64 in <data>"));
        return *decoded;
    }
    return fail(node, QStringLiteral("unknown element <%1>").arg(nameOf(node)));
}

// The value element under <plist> (or a bare value as the root).
xmlNode* rootValue(xmlDoc* doc, Reader* reader) {
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root) {
        reader->fail(nullptr, QStringLiteral("empty document"));
        return nullptr;
    }
    if (!Reader::isName(root, "plist"))
        return root;
    std::vector<xmlNode*> children;
    if (!reader->elementChildren(root, &children))
        return nullptr;
    if (children.size() != 1) {
        reader->fail(root, QStringLiteral("<plist> must hold exactly one value"));
        return nullptr;
    }
    return children.front();
}

void setError(PropertyListError* error, const PropertyListError& value) {
    if (error)
        *error = value;
}

} // namespace

namespace PropertyList {

QVariant read(const QByteArray& xml, PropertyListError* error) {
    xml::ParseError parseError;
    const xml::Doc doc = xml::parse(xml, &parseError);
    if (!doc) {
        setError(error, {parseError.message, parseError.line});
        return {};
    }
    Reader reader;
    xmlNode* node = rootValue(doc.get(), &reader);
    const QVariant result = node ? reader.value(node) : QVariant();
    setError(error, reader.error());
    return reader.failed() ? QVariant() : result;
}

QVariant readFile(const QString& path, PropertyListError* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, {file.errorString(), 0});
        return {};
    }
    return read(file.readAll(), error);
}

QVariantMap readReadableEntries(const QByteArray& xml, PropertyListError* error) {
    xml::ParseError parseError;
    const xml::Doc doc = xml::parseRecovering(xml, &parseError);
    PropertyListError first{parseError.message, parseError.line};
    QVariantMap map;
    Reader reader;
    xmlNode* node = doc ? rootValue(doc.get(), &reader) : nullptr;
    if (node && Reader::isName(node, "dict")) {
        // Pairs of <key> and a value; a pair that does not read is left out.
        xmlNode* key = nullptr;
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (!key) {
                if (Reader::isName(child, "key"))
                    key = child;
                continue;
            }
            reader.clearError();
            QString name;
            const QVariant item = reader.text(key, &name) ? reader.value(child) : QVariant();
            if (!reader.failed())
                map.insert(name, item);
            else if (first.message.isEmpty())
                first = reader.error();
            key = nullptr;
        }
    } else if (first.message.isEmpty()) {
        first = reader.failed() ? reader.error()
                                : PropertyListError{QStringLiteral("no dictionary"), 0};
    }
    setError(error, first);
    return map;
}

} // namespace PropertyList

namespace {

class Writer {
public:
    QByteArray out;

    void value(const QVariant& value, int depth);

private:
    void indent(int depth) { out.append(QByteArray(depth, '\t')); }
    void element(const char* name, const QString& text, int depth);
    void escaped(const QString& text);
};

void Writer::escaped(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '&')
            clean += QLatin1String("&amp;");
        else if (u == '<')
            clean += QLatin1String("&lt;");
        else if (u == '>')
            clean += QLatin1String("&gt;");
        else if (u == '\r')
            clean += QLatin1String("&#13;");
        else if ((u < 0x20 && u != '\t' && u != '\n') || u == 0xFFFE || u == 0xFFFF)
            clean += QChar(QChar::ReplacementCharacter); // not representable in XML 1.0
        else
            clean += c;
    }
    out.append(clean.toUtf8());
}

void Writer::element(const char* name, const QString& text, int depth) {
    indent(depth);
    out.append('<').append(name).append('>');
    escaped(text);
    out.append("</").append(name).append(">\n");
}

void Writer::value(const QVariant& value, int depth) {
    if (isIntegerValue(value)) {
        element("integer", value.toString(), depth);
        return;
    }
    if (isRealValue(value)) {
        const double number = value.toDouble();
        element("real",
                std::isnan(number)   ? QStringLiteral("nan")
                : std::isinf(number) ? (number > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"))
                                     : QString::number(number, 'g', QLocale::FloatingPointShortest),
                depth);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return; // nothing to hold, as in a dictionary without the key
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap();
        indent(depth);
        out.append(map.isEmpty() ? "<dict/>\n" : "<dict>\n");
        if (map.isEmpty())
            return;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!it.value().isValid())
                continue;
            element("key", it.key(), depth + 1);
            this->value(it.value(), depth + 1);
        }
        indent(depth);
        out.append("</dict>\n");
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList: {
        const QVariantList list = value.toList();
        indent(depth);
        out.append(list.isEmpty() ? "<array/>\n" : "<array>\n");
        if (list.isEmpty())
            return;
        for (const QVariant& item : list)
            this->value(item, depth + 1);
        indent(depth);
        out.append("</array>\n");
        return;
    }
    case QMetaType::Bool:
        indent(depth);
        out.append(value.toBool() ? "<true/>\n" : "<false/>\n");
        return;
    case QMetaType::QByteArray:
        element("data", QString::fromLatin1(value.toByteArray().toBase64()), depth);
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        element("date", value.toDateTime().toUTC().toString(Qt::ISODate), depth);
        return;
    default:
        if (!value.canConvert<QString>())
            qCWarning(lcFoundation)
                << "property list: writing a" << value.typeName() << "value as an empty string";
        element("string", value.toString(), depth);
        return;
    }
}

} // namespace

namespace PropertyList {

QByteArray write(const QVariant& root) {
    Writer writer;
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    writer.value(root, 0);
    writer.out.append("</plist>\n");
    return writer.out;
}

bool writeFile(const QString& path, const QVariant& root) {
    PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The replacement is owner-only whatever the umask or the old file's mode.
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), 0600) != 0) {
        qCWarning(lcFoundation).noquote()
            << "property list: cannot write" << path << ":" << file.errorString();
        return false;
    }
    file.write(write(root));
    if (!file.commit()) {
        qCWarning(lcFoundation).noquote()
            << "property list: cannot write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace PropertyList

} // namespace platform
