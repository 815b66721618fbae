// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/PlistSettingsFormat.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/VariantKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <limits>

namespace platform {

namespace {

// QSettings writes pending changes from an event on its own thread; this takes that write
// under the same mutex every other access holds.
class SyncFilter : public QObject {
public:
    SyncFilter(QMutex& mutex, QSettings& settings) : mutex_(mutex), settings_(settings) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &settings_ || event->type() != QEvent::UpdateRequest)
            return false;
        QMutexLocker lock(&mutex_);
        settings_.sync();
        return true;
    }

private:
    QMutex& mutex_;
    QSettings& settings_;
};

qsizetype skipBlanks(const QString& text, qsizetype at = 0) {
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

// True when, after blanks, a sign and zeros, the text starts with Y, y, T, t or 1-9.
bool textIsTrue(const QString& text) {
    qsizetype at = skipBlanks(text);
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
        ++at;
    while (at < text.size() && text.at(at) == u'0')
        ++at;
    if (at == text.size())
        return false;
    const QChar c = text.at(at);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

} // namespace

UserDefaults::UserDefaults(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    settings_ = std::make_unique<QSettings>(path, plistSettingsFormat());
    settings_->setFallbacksEnabled(false);
    syncFilter_ = std::make_unique<SyncFilter>(mutex_, *settings_);
    settings_->installEventFilter(syncFilter_.get());
    // The delayed write needs an event loop: the main thread's, whoever made this object.
    if (QCoreApplication* app = QCoreApplication::instance();
        app && app->thread() != settings_->thread()) {
        settings_->moveToThread(app->thread());
        syncFilter_->moveToThread(app->thread());
    }
}

UserDefaults::~UserDefaults() {
    QMutexLocker lock(&mutex_);
    settings_->removeEventFilter(syncFilter_.get());
    settings_->sync();
}

UserDefaults& UserDefaults::shared() {
    return sharedOrMade<UserDefaults>([] { return std::make_unique<UserDefaults>(defaultPath()); });
}

QString UserDefaults::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/dkvoip/dkvoip.plist");
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    QMutexLocker lock(&mutex_);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        registered_.insert(it.key(), it.value());
}

QVariant UserDefaults::valueLocked(const QString& key) const {
    if (!key.isEmpty() && settings_->contains(key))
        return settings_->value(key);
    return registered_.value(key);
}

QVariant UserDefaults::value(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return valueLocked(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        removeObjectForKey(key);
        return;
    }
    if (key.isEmpty())
        return;
    QMutexLocker lock(&mutex_);
    settings_->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key) {
    if (key.isEmpty())
        return;
    QMutexLocker lock(&mutex_);
    // QSettings would also remove "key/..." as a group; keys here are flat.
    const QString prefix = key + u'/';
    QVariantMap kept;
    const QStringList keys = settings_->allKeys();
    for (const QString& other : keys) {
        if (other.startsWith(prefix))
            kept.insert(other, settings_->value(other));
    }
    settings_->remove(key);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        settings_->setValue(it.key(), it.value());
}

QString UserDefaults::stringForKey(const QString& key) const {
    return textOfValue(value(key));
}

qint64 UserDefaults::integerForKey(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return platform::leadingInteger(v.toString());
    if (isRealValue(v))
        return qint64(v.toDouble());
    return isNumberValue(v) ? v.toLongLong() : 0;
}

bool UserDefaults::boolForKey(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return textIsTrue(v.toString());
    return isNumberValue(v) && v.toDouble() != 0;
}

double UserDefaults::doubleForKey(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return platform::leadingDouble(v.toString());
    return isNumberValue(v) ? v.toDouble() : 0;
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash
               ? v.toMap()
               : QVariantMap();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList
               ? v.toList()
               : QVariantList();
}

QByteArray UserDefaults::dataForKey(const QString& key) const {
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

bool UserDefaults::synchronize() {
    QMutexLocker lock(&mutex_);
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QString UserDefaults::path() const {
    return settings_->fileName();
}

} // namespace platform
