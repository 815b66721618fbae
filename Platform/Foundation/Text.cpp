// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Text.h"

#include "Platform/Foundation/VariantKind.h"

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
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isIntegerValue(value))
        return value.toString();
    if (isRealValue(value))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return {};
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
