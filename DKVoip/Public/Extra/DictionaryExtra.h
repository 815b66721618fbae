// SPDX-License-Identifier: GPL-3.0-or-later
// Look-ups along "/"-separated paths in parsed server replies (nested dictionaries), and the
// "Element", "Element1", ... naming of repeated elements. Stateless; any thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

class DictionaryExtra {
public:
    // The value at `path` of any kind; null once a step before the last is no dictionary.
    static QVariant getObjectByKey(const QVariantMap& dictionary, const QString& path);
    // The value at `path` when it has the given type, else null.
    static QVariant getObjectByKey(const QVariantMap& dictionary, const QString& path,
                                   QMetaType type);
    // A text as it is, a number or a boolean as decimal text; null for anything else.
    static QString getStringByKey(const QVariantMap& dictionary, const QString& path);
    // "Element", "Element1", ... (or the same on "element"), as many as the dictionary has
    // values; otherwise its own keys.
    static QStringList allSortedKeys(const QVariantMap& dictionary);
    // The values of the dictionary at `path` in allSortedKeys order, skipping missing keys;
    // empty when there is no dictionary there.
    static QVariantList getArrayByString(const QVariantMap& dictionary, const QString& path);
};
