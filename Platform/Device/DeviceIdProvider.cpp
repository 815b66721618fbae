// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Device/DeviceIdProvider.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/random.h>

namespace platform {

namespace {

constexpr char kDeviceIdKey[] = "Device/ID";
constexpr int kIdBytes = 20; // 160 bits

// 40 lower-case hex digits from the kernel's CSPRNG; null when it cannot be read.
QString randomId() {
    // Zero-filling is skipped because getrandom overwrites every byte before the buffer is read.
    QByteArray bytes(kIdBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    // getrandom may return fewer bytes than asked for, so the loop asks again for the rest until
    // all 20 are filled.
    while (filled < bytes.size()) {
        const ssize_t got =
            getrandom(bytes.data() + filled, static_cast<size_t>(bytes.size() - filled), 0);
        if (got < 0) {
            // An interrupted call is retried instead of being treated as a failure.
            if (errno == EINTR)
                continue;
            qCWarning(lcDevice) << "cannot read random bytes for the device id:"
                                << std::strerror(errno);
            return {};
        }
        filled += got;
    }
    // toHex gives two digits per byte, so 20 bytes make 40 characters.
    return QString::fromLatin1(bytes.toHex());
}

// Two providers over the same defaults must not make two different identifiers.
std::mutex& makeMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

DeviceIdProvider& DeviceIdProvider::shared() {
    return sharedOr<DeviceIdProvider, StoredDeviceIdProvider>();
}

QString StoredDeviceIdProvider::deviceId() {
    UserDefaults& defaults = UserDefaults::shared();
    const QString key = QString::fromLatin1(kDeviceIdKey);
    // The read and the create run under one process-wide static lock, so concurrent first calls on
    // any provider cannot each store a different id.
    const std::lock_guard lock(makeMutex());
    const QString stored = defaults.stringForKey(key);
    if (!stored.isEmpty())
        return stored;
    const QString made = randomId();
    // A failed random read stores nothing and returns the null string, so the next call tries
    // again.
    if (made.isEmpty())
        return made;
    defaults.setValue(key, made);
    // The new id is returned even when the sync fails.
    if (!defaults.synchronize())
        qCWarning(lcDevice) << "the new device id could not be saved; it holds for this run only";
    return made;
}

} // namespace platform
