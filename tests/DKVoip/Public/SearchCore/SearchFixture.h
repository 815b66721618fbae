// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers of the search tests: a manager over the small fixture data file, and short
// ways to add contacts and read results.
#pragma once

#include "DKVoip/Public/SearchCore/SearchCoreManager.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace searchtest {

inline const char* const kT9 = "22233344455566677778889999";

inline QString fixturePath(const QString& name) {
    return QStringLiteral(SEARCH_FIXTURES "/") + name;
}

inline std::u16string u16(const QString& text) {
    return text.toStdU16String();
}

// Result ids as a standard vector: Qt 6.4 compares an emptied QList with a fresh empty one
// through memcmp on a null pointer, which the sanitizer run rejects.
using Ids = std::vector<int>;
inline Ids ids(const QList<int>& list) {
    return Ids(list.begin(), list.end());
}
inline bool contains(const Ids& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

class SearchFixture : public ::testing::Test {
protected:
    SearchCoreManager manager{fixturePath("multipy_small.dat")};
    searchcore::SearchTree& tree = manager.iSearchTree;

    // Adds `names` with ids 1, 2, ... in order.
    void addNames(const QStringList& names) {
        for (int k = 0; k < names.size(); ++k)
            manager.AddContact(k + 1, names[k], {});
    }
    Ids names(const QString& query, const QString& function = {}) {
        QList<int> nameMatch;
        manager.SearchWithFunc(function, query, nullptr, nameMatch, nullptr);
        return ids(nameMatch);
    }
    Ids phones(const QString& query, const QString& function = {}) {
        QList<int> nameMatch;
        QList<int> phoneMatch;
        manager.SearchWithFunc(function, query, nullptr, nameMatch, &phoneMatch);
        return ids(phoneMatch);
    }
};

} // namespace searchtest
