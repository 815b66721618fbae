// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/NetLogging.h"

#include "Platform/Foundation/Log.h"

#include <QStringList>
#include <QUrl>

Q_LOGGING_CATEGORY(lcNetLib, "dkvoip.net")

namespace netlog {
namespace {

void append(QString& out, const QVariant& value, int indent, bool nested) {
    const QString pad(indent * 4, QLatin1Char(' '));
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out += QLatin1String("{\n");
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out += pad + QLatin1String("    ") + it.key() + QLatin1String(" = ");
            append(out, it.value(), indent + 1, true);
            out += QLatin1String(";\n");
        }
        out += pad + QLatin1Char('}');
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        out += QLatin1String("(\n");
        for (qsizetype i = 0; i < list.size(); ++i) {
            out += pad + QLatin1String("    ");
            append(out, list.at(i), indent + 1, true);
            out += i + 1 < list.size() ? QLatin1String(",\n") : QLatin1String("\n");
        }
        out += pad + QLatin1Char(')');
        return;
    }
    case QMetaType::QByteArray:
        out += QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
        return;
    case QMetaType::Nullptr:
        out += QLatin1String("<null>");
        return;
    case QMetaType::QString:
        out += nested ? QLatin1Char('"') + value.toString() + QLatin1Char('"') : value.toString();
        return;
    case QMetaType::Bool:
        out += value.toBool() ? QLatin1String("1") : QLatin1String("0");
        return;
    default:
        out += value.isValid() ? value.toString() : QStringLiteral("(null)");
    }
}

} // namespace

QString describe(const QVariant& value) {
    QString out;
    append(out, value, 0, false);
    return out;
}

QString headerValue(const QString& field, const QString& value) {
    static const QStringList masked = {QStringLiteral("Authorization"),
                                       QStringLiteral("Proxy-Authorization"),
                                       QStringLiteral("Cookie")};
    return masked.contains(field.trimmed(), Qt::CaseInsensitive) ? QStringLiteral("…") : value;
}

QString url(const QString& address) {
    return address.isEmpty() ? address : platform::redactUrl(QUrl(address));
}

} // namespace netlog
