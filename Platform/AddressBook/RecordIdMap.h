// SPDX-License-Identifier: GPL-3.0-or-later
// Stable record ids for address-book cards: card key -> id, kept in a property list written
// atomically. A new key takes the next id of a counter, so an id is never given twice.
// The thread of its owner.
#pragma once

#include <QHash>
#include <QString>

namespace platform {

class RecordIdMap {
public:
    // Reads the map at `path`; a damaged file is copied aside and a new map started.
    explicit RecordIdMap(const QString& path);

    qint32 idFor(const QString& key); // the key's id, made when new
    // Writes the map when ids were added since the last save; false when that failed.
    bool save();

    int size() const { return ids_.size(); }

private:
    void load();

    QString path_;
    QHash<QString, qint32> ids_;
    qint32 next_ = 1;
    bool changed_ = false;
};

} // namespace platform
