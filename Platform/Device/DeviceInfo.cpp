// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Device/DeviceInfo.h"

#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QRegularExpression>
#include <sys/utsname.h>

namespace platform {

namespace {

// The stored override for `key`, else `fallback()`.
template <class Fallback> QString overrideOr(const char* key, Fallback fallback) {
    // An empty stored string counts as unset, so an override cannot be empty. The fallback is
    // computed only when it is needed.
    const QString stored = UserDefaults::shared().stringForKey(QString::fromLatin1(key));
    return stored.isEmpty() ? fallback() : stored;
}

utsname kernel() {
    // The struct is value-initialised, so if uname fails its fields read as empty strings.
    utsname name{};
    uname(&name);
    return name;
}

} // namespace

DeviceInfo& DeviceInfo::shared() {
    return sharedOr<DeviceInfo, SystemDeviceInfo>();
}

QString SystemDeviceInfo::model() const {
    return overrideOr("Device/Model", [] {
        // uname's machine field is read fresh on every call without an override.
        return QStringLiteral("Linux ") + QString::fromUtf8(kernel().machine);
    });
}

QString SystemDeviceInfo::systemVersion() const {
    return overrideOr("Device/SystemVersion", [] {
        // "6.1.0-18-amd64" -> "6.1"
        static const QRegularExpression majorMinor(QStringLiteral("^\\d+\\.\\d+"));
        const QString release = QString::fromUtf8(kernel().release);
        const QRegularExpressionMatch match = majorMinor.match(release);
        // A release that does not start with digits, a dot and digits (for example "custom") is
        // returned whole.
        return match.hasMatch() ? match.captured() : release;
    });
}

} // namespace platform
