// SPDX-License-Identifier: GPL-3.0-or-later
// One element of an XML body while it is parsed: its text when it stays a leaf, its children
// in document order under their picked keys, and a next-suffix cursor per child name, so key
// picking stays linear. Converted to nested QVariantMaps once, at the end, filled in key order
// so that building them stays linear too. Any thread.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct XmlNode {
    struct Child {
        QString key;    // keyFor(the element's name, suffix)
        int suffix = 0; // 0 for the name alone
        std::unique_ptr<XmlNode> node;

        QStringView name() const; // the key without its suffix
    };

    QString text;
    std::vector<Child> children;
    QSet<QString> keys;             // the children's keys
    QHash<QString, int> nextSuffix; // per child name: the first suffix not yet known to be taken

    static constexpr int kMaxSuffix = 99999; // name and name1..name99999 at most

    // "name" for suffix 0, else "name<suffix>".
    static QString keyFor(const QString& name, int suffix);
    // Adds a child named `name` under the first free key of name, name1, ... from the name's
    // cursor on; null once none is left.
    XmlNode* addChild(const QString& name);
    // A dictionary of the children when there are any, else the text.
    QVariant toVariant() const;

private:
    std::vector<int> childrenInKeyOrder() const; // positions in `children`
};
