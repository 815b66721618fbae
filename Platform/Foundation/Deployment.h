// SPDX-License-Identifier: GPL-3.0-or-later
// Hosts, ports, service keys and application ids of this deployment, read once from a flat
// property-list dictionary outside the repository ($DKVOIP_DEPLOYMENT, else
// $XDG_CONFIG_HOME/dkvoip/deployment.plist). Keys are whole texts ("sip.primaryHost").
// Any thread.
#pragma once

#include <QMutex>
#include <QSet>
#include <QString>
#include <QVariant>

namespace platform {

class Deployment {
public:
    static Deployment& shared();
    static QString defaultPath();

    // Reads `path`. As ssh treats its settings, the file is refused (the error names the path)
    // when group or others may write it, when neither the user nor root owns it, or when its
    // folder is writable by group or others or owned by someone else.
    explicit Deployment(const QString& path);

    QVariant value(const QString& key) const; // null (logged once, naming the key) when missing
    // A key whose absence is normal (the caller has a default): null when missing, said once
    // at info level only.
    QVariant optionalValue(const QString& key) const;
    QString string(const QString& key) const; // value(key) as text
    QString secret(const QString& key) const; // like string(), never logged in any form
    bool isLoaded() const;

private:
    QVariant lookUp(const QString& key, bool optional = false) const; // logs a missing key once

    QVariantMap values_;
    mutable QMutex mutex_;
    mutable QSet<QString> reported_;
    bool loaded_ = false;
    QString path_;
};

} // namespace platform
