// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/XmlNode.h"

XmlNode* XmlNode::addChild(const QString& key) {
    keys.insert(key);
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
