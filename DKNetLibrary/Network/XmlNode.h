// SPDX-License-Identifier: GPL-3.0-or-later
// One element of an XML body while it is parsed: its text when it stays a leaf, its children
// in document order under their picked keys, and a next-suffix cursor per child name, so key
// picking stays linear. Converted to nested QVariantMaps once, at the end. Any thread.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

struct XmlNode {
    QString text;
    std::vector<std::pair<QString, std::unique_ptr<XmlNode>>> children;
    QSet<QString> keys;             // the children's keys
    QHash<QString, int> nextSuffix; // per child name: the first suffix not yet known to be taken

    static constexpr int kMaxSuffix = 99999; // name and name1..name99999 at most

    // "name" for suffix 0, else "name<suffix>".
    static QString keyFor(const QString& name, int suffix);
    // Picks and takes the key for a child named `name`: the first free of name, name1, ...
    // from the name's cursor on; null once none is left.
    QString claimKey(const QString& name);
    XmlNode* addChild(const QString& key); // under a key from claimKey (or the root's name)
    // A dictionary of the children when there are any, else the text.
    QVariant toVariant() const;
};
