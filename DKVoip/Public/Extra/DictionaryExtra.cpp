// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Extra/DictionaryExtra.h"

#include "Platform/Foundation/Text.h"

QVariant DictionaryExtra::getObjectByKey(const QVariantMap& dictionary, const QString& path) {
    return platform::objectByPath(QVariant(dictionary), path);
}

QVariant DictionaryExtra::getObjectByKey(const QVariantMap& dictionary, const QString& path,
                                         QMetaType type) {
    QVariant value = getObjectByKey(dictionary, path);
    // Types must match exactly with no conversion tried, so a number stored where a text is asked
    // for gives null.
    return value.metaType() == type ? value : QVariant();
}

QString DictionaryExtra::getStringByKey(const QVariantMap& dictionary, const QString& path) {
    return platform::textOfValue(getObjectByKey(dictionary, path));
}

QStringList DictionaryExtra::allSortedKeys(const QVariantMap& dictionary) {
    // The capitalised base wins when both are present.
    for (const QString& base : {QStringLiteral("Element"), QStringLiteral("element")}) {
        if (!dictionary.contains(base))
            continue;
        QStringList keys{base};
        // Names are generated from the count, not read: a dictionary of three values gives
        // "Element", "Element1", "Element2", whatever its other keys are.
        for (qsizetype i = 1; i < dictionary.size(); ++i)
            keys.append(base + QString::number(i));
        return keys;
    }
    // QVariantMap keys come back in sorted key order.
    return dictionary.keys();
}

QVariantList DictionaryExtra::getArrayByString(const QVariantMap& dictionary, const QString& path) {
    const QVariant found = getObjectByKey(dictionary, path);
    // A list or a plain value at the path gives an empty list, not its contents.
    if (found.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap inner = found.toMap();
    QVariantList values;
    for (const QString& key : allSortedKeys(inner)) {
        // A key the naming expects but the reply lacks is left out.
        const auto at = inner.constFind(key);
        if (at != inner.constEnd())
            values.append(*at);
    }
    return values;
}
