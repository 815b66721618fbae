// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/XmlNode.h"

#include <algorithm>

namespace {

// Calls `visit` with 1..last in the order of their digits as text: 1, 10, 100, 11, ..., 2, ...
template <typename Visit> void inDigitOrder(int last, Visit visit) {
    int value = 1;
    for (int i = 0; i < last; ++i) {
        visit(value);
        if (value <= last / 10) {
            value *= 10;
            continue;
        }
        if (value >= last)
            value /= 10;
        ++value;
        while (value % 10 == 0)
            value /= 10;
    }
}

} // namespace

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

QStringView XmlNode::Child::name() const {
    qsizetype digits = 0;
    for (int value = suffix; value != 0; value /= 10)
        ++digits;
    return QStringView(key).first(key.size() - digits);
}

XmlNode* XmlNode::addChild(const QString& name) {
    int& cursor = nextSuffix[name];
    // Keys are only ever added, so the first free suffix never moves back: each one is tried
    // once per parent and name, which keeps picking linear.
    for (; cursor <= kMaxSuffix; ++cursor) {
        QString key = keyFor(name, cursor);
        const qsizetype before = keys.size();
        keys.insert(key);
        if (keys.size() != before) {
            auto node = std::make_unique<XmlNode>();
            XmlNode* added = node.get();
            children.push_back(Child{std::move(key), cursor++, std::move(node)});
            return added;
        }
    }
    return nullptr;
}

// A name's keys in the order of their suffixes' digits, the names sorted: that is the keys'
// order unless one name begins another, whose keys may then fall among the other's ("e1x"
// among e1, e10, e2 ...); only then are the keys compared and sorted.
std::vector<int> XmlNode::childrenInKeyOrder() const {
    QHash<QStringView, std::vector<int>> bySuffix; // per name: child position per suffix, or -1
    QStringView lastName;                          // siblings mostly come in runs of one name
    std::vector<int>* positions = nullptr;
    for (int i = 0; i < int(children.size()); ++i) {
        const Child& child = children[std::size_t(i)];
        const QStringView name = child.name();
        if (!positions || name != lastName) {
            lastName = name;
            positions = &bySuffix[name];
        }
        const auto suffix = std::size_t(child.suffix);
        if (positions->size() <= suffix)
            positions->resize(suffix + 1, -1);
        (*positions)[suffix] = i;
    }
    QList<QStringView> names = bySuffix.keys();
    std::sort(names.begin(), names.end());

    std::vector<int> order;
    order.reserve(children.size());
    const auto take = [&order](int position) {
        if (position >= 0)
            order.push_back(position);
    };
    bool nameBeginsAnother = false;
    for (qsizetype n = 0; n < names.size(); ++n) {
        // The names that begin with this one sort right after it.
        nameBeginsAnother |= n + 1 < names.size() && names[n + 1].startsWith(names[n]);
        const std::vector<int>& named = *bySuffix.constFind(names[n]);
        take(named.front());
        inDigitOrder(int(named.size()) - 1, [&](int suffix) { take(named[std::size_t(suffix)]); });
    }
    if (nameBeginsAnother) {
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            return children[std::size_t(a)].key < children[std::size_t(b)].key;
        });
    }
    return order;
}

QVariant XmlNode::toVariant() const {
    if (children.empty())
        return text;
    // Each key goes after the last one, where the map's hinted insert takes constant time.
    QVariantMap map;
    for (int position : childrenInKeyOrder()) {
        const Child& child = children[std::size_t(position)];
        map.insert(map.cend(), child.key, child.node->toVariant());
    }
    return map;
}
