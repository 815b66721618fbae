// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Bundle.h"

#include "BuildInfo.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StringsTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// The resources compiled into the binary through Qt's resource system. This root is always
// searched last.
const QString kBundleRoot = QStringLiteral(":/bundle");

} // namespace

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

QString Bundle::pathForResource(const QString& name, const QString& type) const {
    // An empty type gives the bare name: ("Localizable", "strings") gives "Localizable.strings"
    // and ("README", "") gives "README".
    const QString fileName = type.isEmpty() ? name : name + u'.' + type;
    if (fileName.isEmpty())
        return {};
    QStringList dirs;
    {
        QMutexLocker lock(&mutex_);
        // The test directories are copied under the lock so the file checks below run without
        // holding it.
        dirs = testDirs_;
    }
    dirs << kBundleRoot;
    for (const QString& dir : std::as_const(dirs)) {
        const QString path = dir + u'/' + fileName;
        // isFile rejects directories and missing paths. The first directory that holds the file
        // wins.
        if (QFileInfo(path).isFile())
            return path;
    }
    // A null string, not merely an empty one, because readResource and plistForResource test it
    // with isNull.
    return {};
}

QByteArray Bundle::dataForResource(const QString& name, const QString& type) const {
    return readResource(pathForResource(name, type));
}

QByteArray Bundle::readResource(const QString& path) {
    // A null path means nothing was found and returns empty data without logging. Only a found
    // file that fails to open is warned about.
    if (path.isNull())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcFoundation).noquote()
            << "bundle: cannot read" << path << ":" << file.errorString();
        return {};
    }
    return file.readAll();
}

QVariantMap Bundle::plistForResource(const QString& name) const {
    const QString path = pathForResource(name, QStringLiteral("plist"));
    if (path.isNull()) {
        qCWarning(lcFoundation).noquote() << "bundle: no resource" << name + ".plist";
        return {};
    }
    PropertyListError error;
    const QVariant root = PropertyList::readFile(path, &error);
    // Any root that is not a dictionary is rejected, including a failed parse. The parser's line
    // and message are logged, with a generic message when it gave none.
    if (root.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcFoundation).noquote()
            << "bundle:" << QStringLiteral("%1:%2:").arg(path).arg(error.line)
            << (error.message.isEmpty() ? QStringLiteral("the root is not a dictionary")
                                        : error.message);
        return {};
    }
    return root.toMap();
}

QVariant Bundle::infoValue(const QString& key) const {
    // A version set on the application object wins. The build-time constant is used only when that
    // version is empty.
    if (key == u"CFBundleVersion") {
        const QString version = QCoreApplication::applicationVersion();
        return version.isEmpty() ? QString::fromLatin1(buildinfo::kVersion) : version;
    }
    if (key == u"CFBundleShortVersionString")
        return QString::fromLatin1(buildinfo::kShortVersion);
    return {};
}

QString Bundle::localizedString(const QString& key, const QString& fallback) const {
    {
        QMutexLocker lock(&mutex_);
        // Once the table is loaded, lookups are served from the cache with no file access.
        if (stringsLoaded_)
            return strings_.value(key, fallback);
    }
    // The file is parsed outside the lock, so two threads may both parse it on first use.
    // Whichever locks second finds stringsLoaded_ set and keeps the first table.
    const QString path = pathForResource(QStringLiteral("Localizable"), QStringLiteral("strings"));
    // A missing file gives a null path, empty data and an empty table. That empty table is still
    // cached, so every key then returns its fallback.
    const StringsTable table = StringsTable::parse(readResource(path));
    for (const StringsTable::Error& error : table.errors)
        qCWarning(lcFoundation).noquote()
            << QStringLiteral("%1:%2: %3").arg(path).arg(error.line).arg(error.message);
    QMutexLocker lock(&mutex_);
    if (!stringsLoaded_) {
        strings_ = table.entries;
        stringsLoaded_ = true;
    }
    return strings_.value(key, fallback);
}

void Bundle::setResourceDirsForTesting(const QStringList& dirs) {
    QMutexLocker lock(&mutex_);
    testDirs_ = dirs;
    // Clearing the cache makes the next localizedString read Localizable.strings from the new
    // directories.
    strings_.clear();
    stringsLoaded_ = false;
}

} // namespace platform
