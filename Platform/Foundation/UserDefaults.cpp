// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PlistSettingsFormat.h"
#include "Platform/Foundation/PrivateFiles.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/ThreadHandOver.h"
#include "Platform/Foundation/VariantKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <functional>
#include <limits>

namespace platform {

namespace {

// QSettings writes pending changes from an event on its own thread; this takes that write
// under the same mutex every other access holds.
class SyncFilter : public QObject {
public:
    SyncFilter(QMutex& mutex, std::function<void()> syncLocked)
        : mutex_(mutex), syncLocked_(std::move(syncLocked)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        QMutexLocker lock(&mutex_);
        syncLocked_();
        return true;
    }

private:
    QMutex& mutex_;
    std::function<void()> syncLocked_;
};

// The delayed write needs an event loop: the main thread's, whoever made the object.
void moveToMainThread(QObject& object) {
    if (QCoreApplication* app = QCoreApplication::instance();
        app && app->thread() != object.thread())
        object.moveToThread(app->thread());
}

// Why the settings file at `path` could not be written: what the write itself met, else what
// writing a byte beside it meets now (a full disk fails QSettings before it writes).
QString saveFailureReason(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("it is a folder");
    if (const QString written = takePlistWriteError(path); !written.isEmpty())
        return written;
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.save-probe-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("its folder is not writable (%1)").arg(probe.errorString());
    if (probe.write("x", 1) != 1 || !probe.flush())
        return probe.errorString();
    if (info.exists() && !info.isWritable())
        return QStringLiteral("the file is not writable");
    return QStringLiteral("the file could not be replaced");
}

// Warns when an existing settings file cannot be read: its settings are then unknown.
void warnWhenUnreadable(const QString& path) {
    const QFileInfo info(path);
    QString reason;
    if (info.isDir()) {
        reason = QStringLiteral("it is a folder");
    } else if (info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            reason = file.errorString();
    }
    if (!reason.isEmpty())
        qCWarning(lcFoundation).noquote()
            << "settings file" << path << "cannot be read:" << reason
            << "- settings start from their defaults and changes are kept in memory";
}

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
    // Made (or narrowed) owner-only before the first write, whose replacement keeps the mode.
    PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
    PrivateFiles::prepareFile(path);
    syncFilter_ = std::make_unique<SyncFilter>(mutex_, [this] { syncLocked(); });
    moveToMainThread(*syncFilter_);
    settings_ = makeSettings(path);
    warnWhenUnreadable(settings_->fileName());
}

std::unique_ptr<QSettings> UserDefaults::makeSettings(const QString& path) const {
    auto settings = std::make_unique<QSettings>(path, plistSettingsFormat());
    settings->setFallbacksEnabled(false);
    moveToMainThread(*settings);
    settings->installEventFilter(syncFilter_.get());
    return settings;
}

void UserDefaults::rebuildSettingsLocked() {
    QVariantMap current;
    const QStringList keys = settings_->allKeys();
    for (const QString& key : keys)
        current.insert(key, settings_->value(key));
    settings_->removeEventFilter(syncFilter_.get());
    std::unique_ptr<QSettings> fresh = makeSettings(settings_->fileName());
    const QStringList stored = fresh->allKeys();
    for (const QString& key : stored) {
        if (!current.contains(key))
            fresh->remove(key);
    }
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (!fresh->contains(it.key()) || fresh->value(it.key()) != it.value())
            fresh->setValue(it.key(), it.value());
    }
    retireLocked(std::move(settings_));
    settings_ = std::move(fresh);
}

void UserDefaults::retireLocked(std::unique_ptr<QSettings> old) {
    if (old->thread() == QThread::currentThread())
        return; // its own thread: freed here
    // Its thread may be delivering its delayed write right now: freed there, after that.
    retired_.push_back(std::move(old));
    postTo(syncFilter_.get(), [this] {
        QMutexLocker lock(&mutex_);
        retired_.clear();
    });
}

UserDefaults::~UserDefaults() {
    QMutexLocker lock(&mutex_);
    settings_->removeEventFilter(syncFilter_.get());
    syncLocked();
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
    return syncLocked();
}

bool UserDefaults::syncLocked() {
    // QSettings keeps its first error for good: after a failure, a fresh one over the same
    // file, holding the same values, tells this save's outcome.
    if (!lastSaveFailure_.isEmpty())
        rebuildSettingsLocked();
    settings_->sync();
    if (settings_->status() == QSettings::NoError) {
        lastSaveFailure_.clear();
        return true;
    }
    // Each failure once, not at every retry of the same one.
    const QString reason = saveFailureReason(settings_->fileName());
    if (reason != lastSaveFailure_) {
        lastSaveFailure_ = reason;
        qCWarning(lcFoundation).noquote()
            << "settings file" << settings_->fileName() << "could not be saved:" << reason
            << "- the changes are kept in memory and saved with the next write";
    }
    return false;
}

QString UserDefaults::path() const {
    return settings_->fileName();
}

} // namespace platform
