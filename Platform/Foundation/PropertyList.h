// SPDX-License-Identifier: GPL-3.0-or-later
// XML property lists <-> QVariant: dict QVariantMap, array QVariantList, string QString,
// integer qint64, real double, true/false bool, date UTC QDateTime, data QByteArray.
// Any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

struct PropertyListError {
    QString message; // empty when reading succeeded
    int line = 0;
};

namespace PropertyList {
// The document's root value; null with `error` set when the document does not parse.
QVariant read(const QByteArray& xml, PropertyListError* error = nullptr);
QVariant readFile(const QString& path, PropertyListError* error = nullptr);
// For salvaging a damaged dictionary document: every root entry that can still be read, with
// the first fault in `error`.
QVariantMap readReadableEntries(const QByteArray& xml, PropertyListError* error = nullptr);
QByteArray write(const QVariant& root);
// Atomic: the old file stays whole until the new one is complete.
bool writeFile(const QString& path, const QVariant& root);
} // namespace PropertyList

} // namespace platform
