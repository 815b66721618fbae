// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/AddressBook/RecordIdMap.h"

#include "Platform/AddressBook/AddressBookLog.h"
#include "Platform/Foundation/PrivateFiles.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace platform {

namespace {

// Top-level keys of the property list: the next id to hand out and the key-to-id map.
const QString kNextKey = QStringLiteral("next");
const QString kIdsKey = QStringLiteral("ids");

} // namespace

// Loads at once; an absent file leaves the map empty.
RecordIdMap::RecordIdMap(const QString& path) : path_(path) {
    load();
}

void RecordIdMap::load() {
    if (!QFileInfo::exists(path_))
        return;
    PrivateFiles::narrowFile(path_);
    PropertyListError error;
    const QVariant root = PropertyList::readFile(path_, &error);
    const QVariantMap map = root.toMap();
    // The read must report no error, and both the root and "ids" must be maps.
    bool ok = error.message.isEmpty() && root.typeId() == QMetaType::QVariantMap &&
              map.value(kIdsKey).typeId() == QMetaType::QVariantMap;
    qint64 next = map.value(kNextKey).toLongLong();
    QHash<QString, qint32> ids;
    const QVariantMap stored = map.value(kIdsKey).toMap();
    // Each id must lie in 1..next-1 and next must fit in qint32; the first bad entry ends the
    // loop. With next 5, ids 1 and 4 pass, while an id of 5 fails.
    for (auto it = stored.cbegin(); ok && it != stored.cend(); ++it) {
        const qint64 id = it.value().toLongLong();
        ok = id > 0 && id < next && next <= std::numeric_limits<qint32>::max();
        ids.insert(it.key(), qint32(id));
    }
    // An absent "next" reads 0 and fails here even when there are no ids.
    if (ok && next >= 1) {
        ids_ = ids;
        next_ = qint32(next);
        return;
    }
    // On damage the file is copied aside under a UTC timestamp, the loaded values are dropped, and
    // changed_ makes the next save overwrite it.
    const QString aside =
        path_ + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
    QFile::copy(path_, aside);
    PrivateFiles::narrowFile(aside);
    qCWarning(lcAddressBook) << "The record id map" << path_ << "is damaged" << error.message
                             << "- kept as" << aside << "and started anew; ids change once";
    changed_ = true;
}

qint32 RecordIdMap::idFor(const QString& key) {
    const auto found = ids_.constFind(key);
    if (found != ids_.cend())
        return found.value();
    // New keys take next_ and advance it, so ids are handed out in the order keys are first asked
    // for.
    const qint32 id = next_++;
    ids_.insert(key, id);
    changed_ = true;
    return id;
}

// Nothing is written when unchanged; after a failed write changed_ stays set, so a later save
// tries again.
bool RecordIdMap::save() {
    if (!changed_)
        return true;
    QVariantMap ids;
    for (auto it = ids_.cbegin(); it != ids_.cend(); ++it)
        ids.insert(it.key(), qint64(it.value()));
    const QVariantMap root{{kNextKey, qint64(next_)}, {kIdsKey, ids}};
    if (!PropertyList::writeFile(path_, root)) {
        qCWarning(lcAddressBook) << "Cannot write the record id map" << path_;
        return false;
    }
    changed_ = false;
    return true;
}

} // namespace platform
