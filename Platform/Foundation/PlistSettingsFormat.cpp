// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/PlistSettingsFormat.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace platform {

namespace {

// QSettings reads the file again on every sync without changes: one copy per damage is enough.
bool alreadyKept(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    const QFileInfoList copies =
        info.dir().entryInfoList({info.fileName() + ".corrupt-*"}, QDir::Files);
    for (const QFileInfo& copy : copies) {
        QFile file(copy.filePath());
        if (copy.size() == bytes.size() && file.open(QIODevice::ReadOnly) &&
            file.readAll() == bytes)
            return true;
    }
    return false;
}

// Keeps the damaged bytes beside the file; QSettings writes only after this read returns.
void keepDamagedCopy(const QString& path, const QByteArray& bytes, const PropertyListError& error) {
    if (alreadyKept(path, bytes))
        return;
    const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmss'Z'");
    QString aside = path + ".corrupt-" + stamp;
    for (int n = 1; QFile::exists(aside); ++n)
        aside = path + ".corrupt-" + stamp + "-" + QString::number(n);
    QFile copy(aside);
    const bool saved = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                 QFile::ReadOwner | QFile::WriteOwner) &&
                       copy.write(bytes) == bytes.size() && copy.flush();
    if (saved) {
        qCWarning(lcFoundation).noquote()
            << "settings file" << path << "is damaged (line" << error.line << ":" << error.message
            << "); its readable values are used and the file is kept as" << aside;
    } else {
        qCCritical(lcFoundation).noquote()
            << "settings file" << path << "is damaged (line" << error.line << ":" << error.message
            << ") and could not be copied to" << aside << ":" << copy.errorString();
    }
}

bool readPlist(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    PropertyListError error;
    const QVariant root = PropertyList::read(bytes, &error);
    if (root.typeId() == QMetaType::QVariantMap) {
        const QVariantMap values = root.toMap();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            map.insert(it.key(), it.value());
        return true;
    }
    if (error.message.isEmpty())
        error.message = QStringLiteral("the root is not a dictionary");
    const QVariantMap readable = PropertyList::readReadableEntries(bytes);
    for (auto it = readable.cbegin(); it != readable.cend(); ++it)
        map.insert(it.key(), it.value());
    const auto* file = qobject_cast<QFile*>(&device);
    keepDamagedCopy(file ? file->fileName() : QStringLiteral("(settings)"), bytes, error);
    // A false result would make QSettings drop the readable values.
    return true;
}

struct WriteErrors {
    QMutex mutex;
    QHash<QString, QString> byPath;
};

WriteErrors& writeErrors() {
    static WriteErrors errors;
    return errors;
}

bool writePlist(QIODevice& device, const QSettings::SettingsMap& map) {
    QVariantMap values;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        values.insert(it.key(), it.value());
    const QByteArray bytes = PropertyList::write(values);
    // Flushed here, so that a full disk shows now with its reason rather than as a bare
    // failure of QSettings' commit.
    auto* file = qobject_cast<QFileDevice*>(&device);
    if (device.write(bytes) == bytes.size() && (!file || file->flush()))
        return true;
    const QString path = file ? file->fileName() : QString();
    QMutexLocker lock(&writeErrors().mutex);
    writeErrors().byPath.insert(path, device.errorString());
    return false;
}

} // namespace

QString takePlistWriteError(const QString& path) {
    QMutexLocker lock(&writeErrors().mutex);
    return writeErrors().byPath.take(path);
}

QSettings::Format plistSettingsFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("plist"), readPlist, writePlist);
    return format;
}

} // namespace platform
