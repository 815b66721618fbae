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
    QSet<QString> keys;
    QHash<QString, int> nextSuffix; // per child name: the first suffix not yet known to be taken

    XmlNode* addChild(const QString& key);
    // A dictionary of the children when there are any, else the text.
    QVariant toVariant() const;
};
