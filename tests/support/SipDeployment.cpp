// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SipDeployment.h"

#include "Platform/Foundation/PropertyList.h"
#include "support/ScramblingRelay.h"

#include <QFile>

// Each fallback IP is the same value as its host, so both servers resolve to the address given.
// The key is read from the repository's file, and an unreadable file puts an empty key in the
// deployment.
std::unique_ptr<platform::Deployment>
makeSipDeployment(const QString& path, const QString& primaryHost, const QString& backupHost) {
    platform::PropertyList::writeFile(
        path, QVariantMap{{"sip.primaryHost", primaryHost},
                          {"sip.backupHost", backupHost},
                          {"sip.primaryFallbackIP", primaryHost},
                          {"sip.backupFallbackIP", backupHost},
                          {"sip.scrambleKey", QString::fromLatin1(ScramblingRelay::testKey())},
                          {"media.soundDevice", "null"}});
    // The permissions are narrowed after writing, leaving the file readable and writable by its
    // owner only before the Deployment reads it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return std::make_unique<platform::Deployment>(path);
}
