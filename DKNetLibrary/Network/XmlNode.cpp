// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/XmlNode.h"

#include <algorithm>

QString XmlNode::keyFor(const QString& name, int suffix) {
    if (suffix == 0)
        return name;
    // One allocation for the key: the suffix's digits are written straight after the name.
    char16_t digits[16];
    qsizetype count = 0;
    for (unsigned value = unsigned(suffix); value != 0; value /= 10)
        digits[count++] = char16_t(u'0' + value % 10);
    QString key(name.size() + count, Qt::Uninitialized);
    std::copy_n(name.utf16(), name.size(), reinterpret_cast<char16_t*>(key.data()));
    std::reverse_copy(digits, digits + count,
                      reinterpret_cast<char16_t*>(key.data()) + name.size());
    return key;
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
