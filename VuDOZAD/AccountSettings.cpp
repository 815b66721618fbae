// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/AccountSettings.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QVariantMap>

namespace {

constexpr const char* kTimeoutKey = "Account/TimeoutSeconds";
constexpr const char* kMaxReplyKey = "Account/MaxReplyBytes";

platform::UserDefaults& defaults() {
    // Registered on every read: a test may have put its own settings in place meanwhile.
    platform::UserDefaults& settings = platform::UserDefaults::shared();
    if (settings.value(kTimeoutKey).isNull() || settings.value(kMaxReplyKey).isNull())
        settings.registerDefaults({{kTimeoutKey, 60}, {kMaxReplyKey, 1048576}});
    return settings;
}

} // namespace

namespace AccountSettings {

qint64 timeoutSeconds() {
    return std::max<qint64>(1, defaults().integerForKey(kTimeoutKey));
}

qint64 maxReplyBytes() {
    return std::max<qint64>(1, defaults().integerForKey(kMaxReplyKey));
}

} // namespace AccountSettings
