// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Deployment.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/Text.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace platform {

namespace {

bool ownedByUserOrRoot(const QFileInfo& info) {
    return info.ownerId() == 0 || info.ownerId() == uint(::geteuid());
}

// Why a folder holding the file, or a link to it, cannot be trusted; empty when it can.
QString folderDistrust(const QString& path) {
    const QFileInfo folder(path);
    if (folder.permissions() & (QFile::WriteGroup | QFile::WriteOther))
        return QStringLiteral("is in a folder writable by group or others (%1)")
            .arg(folder.absoluteFilePath());
    if (!ownedByUserOrRoot(folder))
        return QStringLiteral("is in a folder owned by another user (%1)")
            .arg(folder.absoluteFilePath());
    return {};
}

// Why the file cannot be trusted with secrets, or empty when it can. Behind a link, the mode
// and owner are the target's (QFileInfo follows links), and both the link's folder and the
// target's are judged: whoever may write either could swap the file.
QString distrust(const QFileInfo& file) {
    if (file.permissions() & (QFile::WriteGroup | QFile::WriteOther))
        return QStringLiteral(
            "is writable by group or others (make it writable by its owner only)");
    if (!ownedByUserOrRoot(file))
        return QStringLiteral("is owned by another user");
    if (const QString reason = folderDistrust(file.absolutePath()); !reason.isEmpty())
        return reason;
    const QString target = file.canonicalFilePath();
    if (target.isEmpty())
        return QStringLiteral("cannot be resolved to a file");
    const QString targetFolder = QFileInfo(target).absolutePath();
    if (targetFolder != QFileInfo(file.absolutePath()).canonicalFilePath())
        return folderDistrust(targetFolder);
    return {};
}

} // namespace

Deployment& Deployment::shared() {
    return sharedOrMade<Deployment>([] { return std::make_unique<Deployment>(defaultPath()); });
}

QString Deployment::defaultPath() {
    const QString named = qEnvironmentVariable("DKVOIP_DEPLOYMENT");
    if (!named.isEmpty())
        return named;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/dkvoip/deployment.plist");
}

Deployment::Deployment(const QString& path) : path_(path) {
    const QFileInfo info(path);
    if (!info.exists())
        return; // each key asked for is reported by name
    if (const QString reason = distrust(info); !reason.isEmpty()) {
        qCCritical(lcFoundation).noquote()
            << "deployment file" << path << "is not used: it" << reason;
        return;
    }
    if (info.permissions() & (QFile::ReadGroup | QFile::ReadOther))
        qCWarning(lcFoundation).noquote()
            << "deployment file" << path << "is readable by group or others; it holds secrets";
    PropertyListError error;
    const QVariant root = PropertyList::readFile(path, &error);
    if (root.typeId() != QMetaType::QVariantMap) {
        qCCritical(lcFoundation).noquote()
            << QStringLiteral("deployment file %1:%2: %3")
                   .arg(path)
                   .arg(error.line)
                   .arg(error.message.isEmpty() ? QStringLiteral("the root is not a dictionary")
                                                : error.message);
        return;
    }
    values_ = root.toMap();
    loaded_ = true;
}

QVariant Deployment::lookUp(const QString& key, bool optional) const {
    const QVariant found = values_.value(key);
    if (found.isValid())
        return found;
    QMutexLocker lock(&mutex_);
    if (!reported_.contains(key)) {
        reported_.insert(key);
        if (optional)
            qCInfo(lcFoundation).noquote() << "deployment key" << key << "is not set (optional)";
        else
            qCWarning(lcFoundation).noquote() << "deployment key" << key << "is not set";
    }
    return {};
}

QVariant Deployment::value(const QString& key) const {
    return lookUp(key);
}

QVariant Deployment::optionalValue(const QString& key) const {
    return lookUp(key, true);
}

QString Deployment::string(const QString& key) const {
    return textOfValue(lookUp(key));
}

QString Deployment::secret(const QString& key) const {
    return textOfValue(lookUp(key));
}

bool Deployment::isLoaded() const {
    return loaded_;
}

} // namespace platform
