// SPDX-License-Identifier: GPL-3.0-or-later
// The library's dictionary test, written as a function of the dictionary. Stateless; any thread.
#pragma once

#include <QString>
#include <QVariantMap>

class DictionaryVuDOZAD {
public:
    // `key` is a non-empty text and the dictionary holds a value for it.
    static bool contain(const QVariantMap& dictionary, const QString& key);
};
