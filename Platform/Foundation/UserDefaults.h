// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings: stored values in an XML property list, over values registered in memory.
// Thread-safe (the engine thread and the main thread both use it).
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QSettings;

namespace platform {

class UserDefaults {
public:
    // Settings stored in the property list at `path`.
    explicit UserDefaults(const QString& path);
    ~UserDefaults();

    // $XDG_CONFIG_HOME/dkvoip/dkvoip.plist, or the test's replacement.
    static UserDefaults& shared();
    static QString defaultPath();

    // Registered values live in memory only and show where nothing is stored.
    void registerDefaults(const QVariantMap& defaults);

    QVariant value(const QString& key) const; // stored, else registered, else null
    void setValue(const QString& key, const QVariant& value);
    void removeObjectForKey(const QString& key);

    QString stringForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;

    // Writes pending changes; false when the file could not be written. A failure is logged
    // with the path and the reason (once until a save succeeds); the changes stay in memory.
    bool synchronize();

    QString path() const;

private:
    QVariant valueLocked(const QString& key) const;
    bool syncLocked(); // synchronize() under mutex_
    std::unique_ptr<QSettings> makeSettings(const QString& path) const;
    void rebuildSettingsLocked(); // before a save after a failed one; same values in memory
    void retireLocked(std::unique_ptr<QSettings> old); // freed on its own thread

    mutable QMutex mutex_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<QObject> syncFilter_;             // QSettings' own delayed writes, under mutex_
    std::vector<std::unique_ptr<QSettings>> retired_; // replaced, waiting for their own thread
    QVariantMap registered_;
    QString lastSaveFailure_; // the reason last logged, empty while saves work
};

} // namespace platform
