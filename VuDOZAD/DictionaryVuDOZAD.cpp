// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/DictionaryVuDOZAD.h"

// An empty key is false even if the map holds that entry.
bool DictionaryVuDOZAD::contain(const QVariantMap& dictionary, const QString& key) {
    return !key.isEmpty() && dictionary.contains(key);
}
