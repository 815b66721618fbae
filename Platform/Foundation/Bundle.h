// SPDX-License-Identifier: GPL-3.0-or-later
// The application's bundled files (":/bundle/..."), its version facts and localized texts.
// Any thread after start-up; setResourceDirsForTesting before the threads that read it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

class Bundle {
public:
    static Bundle& main();

    // "name.type" in the test directories first, then in ":/bundle"; null when absent.
    QString pathForResource(const QString& name, const QString& type) const;
    QByteArray dataForResource(const QString& name, const QString& type) const;
    // A bundled "name.plist" as a dictionary; empty (error logged) when missing or unreadable.
    QVariantMap plistForResource(const QString& name) const;

    // "CFBundleVersion" (the application version), "CFBundleShortVersionString" (major.minor).
    QVariant infoValue(const QString& key) const;

    // From Localizable.strings; `fallback` when the key is missing.
    QString localizedString(const QString& key, const QString& fallback) const;

    void setResourceDirsForTesting(const QStringList& dirs);

private:
    Bundle() = default;
    static QByteArray readResource(const QString& path); // empty (logged) when unreadable
    mutable QMutex mutex_;
    QStringList testDirs_;
    mutable QHash<QString, QString> strings_;
    mutable bool stringsLoaded_ = false;
};

} // namespace platform
