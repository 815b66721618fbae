// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/XmlNode.h"

QString XmlNode::keyFor(const QString& name, int suffix) {
    return suffix == 0 ? name : name + QString::number(suffix);
}

QString XmlNode::claimKey(const QString& name) {
    int& cursor = nextSuffix[name];
    // Keys are only ever added, so the first free suffix never moves back: each one is tried
    // once per parent and name, which keeps picking linear.
    for (; cursor <= kMaxSuffix; ++cursor) {
        QString key = keyFor(name, cursor);
        const qsizetype before = keys.size();
        keys.insert(key);
        if (keys.size() != before) {
            ++cursor;
            return key;
        }
    }
    return {};
}

XmlNode* XmlNode::addChild(const QString& key) {
    children.emplace_back(key, std::make_unique<XmlNode>());
    return children.back().second.get();
}

QVariant XmlNode::toVariant() const {
    if (children.empty())
        return text;
    QVariantMap map;
    for (const auto& [key, child] : children)
        map.insert(key, child->toVariant());
    return map;
}
