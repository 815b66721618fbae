// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Deployment.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <climits>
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

// The path a symbolic link names, made absolute from the link's folder; empty for no link.
QString linkTarget(const QFileInfo& link) {
    const QByteArray encoded = QFile::encodeName(link.absoluteFilePath());
    char target[PATH_MAX];
    const ssize_t length = ::readlink(encoded.constData(), target, sizeof target);
    if (length <= 0 || length == ssize_t(sizeof target))
        return {};
    return QDir(link.absolutePath())
        .absoluteFilePath(QFile::decodeName(QByteArray(target, length)));
}

// Why the file cannot be trusted with secrets, or empty when it can. Behind links, the mode
// and owner are the target's (QFileInfo follows links), and the folder of every link on the way
// is judged as well as the target's: whoever may write any of them could swap the file.
QString distrust(const QFileInfo& file) {
    if (file.permissions() & (QFile::WriteGroup | QFile::WriteOther))
        return QStringLiteral(
            "is writable by group or others (make it writable by its owner only)");
    if (!ownedByUserOrRoot(file))
        return QStringLiteral("is owned by another user");
    constexpr int kMaxLinks = 40; // as the kernel's own limit
    QFileInfo step = file;
    for (int links = 0;; ++links) {
        if (const QString reason = folderDistrust(step.absolutePath()); !reason.isEmpty())
            return reason;
        if (!step.isSymLink())
            return {};
        const QString target = linkTarget(step);
        if (target.isEmpty() || links == kMaxLinks)
            return QStringLiteral("cannot be resolved to a file");
        step = QFileInfo(target);
    }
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
