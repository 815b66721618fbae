// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Text.h"

#include <QLocale>
#include <QStringList>

namespace platform {

bool isEmpty(const QString& text) {
    return text.isEmpty();
}

QString trim(const QString& text) {
    return text.trimmed();
}

QString textOfValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return {};
    }
}

QVariant objectByPath(const QVariant& root, const QString& path) {
    QVariant current = root;
    const QStringList parts = path.split(u'/');
    for (const QString& part : parts) {
        if (current.typeId() == QMetaType::QVariantMap)
            current = current.toMap().value(part);
        else if (current.typeId() == QMetaType::QVariantHash)
            current = current.toHash().value(part);
        else
            return {};
    }
    return current;
}

} // namespace platform
