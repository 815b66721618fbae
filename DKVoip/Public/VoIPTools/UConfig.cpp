// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/VoIPTools/UConfig.h"

#include "DKVoip/Public/VoIPTools/Util.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Keychain/CredentialStore.h"

#include <mutex>

namespace {

// Keys in the user defaults, except kPasswordAccount, which names the credential-store account.
const QString kUId = QStringLiteral("KUId");
const QString kUNumber = QStringLiteral("KUNumber");
const QString kPNumber = QStringLiteral("KPNumber");
const QString kPasswordAccount = QStringLiteral("KPassword");
const QString kUserName = QStringLiteral("userName");
const QString kPayState = QStringLiteral("payState");

// The password as last read or written, so the credential store is asked once per run, and the
// only copy when the store refuses it.
struct PasswordMemory {
    // Guards known and value, since getPassword and setPassword may be called from different
    // threads.
    std::mutex mutex;
    // Set once a password was read or written, a null one included, so a cleared password is not
    // looked up again.
    bool known = false;
    QString value;
};

// One process-wide instance, made on first use.
PasswordMemory& passwordMemory() {
    static PasswordMemory memory;
    return memory;
}

// Records the value even when null: after setPassword(QString()) the next getPassword answers null
// from memory without asking the store.
void remember(const QString& password) {
    PasswordMemory& memory = passwordMemory();
    const std::lock_guard lock(memory.mutex);
    memory.known = true;
    memory.value = password;
}

// A null value removes the key, as storing nothing does on the platform.
void write(const QString& key, const QVariant& value) {
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    if (value.isNull())
        defaults.removeObjectForKey(key);
    else
        defaults.setValue(key, value);
}

// Flushes the defaults right after writing, unlike setUID's plain write.
void writeAndSynchronize(const QString& key, const QVariant& value) {
    write(key, value);
    platform::UserDefaults::shared().synchronize();
}

QString read(const QString& key) {
    return platform::UserDefaults::shared().stringForKey(key);
}

} // namespace

void UConfig::setUID(const QString& uid) {
    write(kUId, uid);
}

QString UConfig::getUID() {
    return read(kUId);
}

void UConfig::setUNumber(const QString& number) {
    writeAndSynchronize(kUNumber, number);
}

QString UConfig::getUNumber() {
    return read(kUNumber);
}

void UConfig::setPNumber(const QString& number) {
    writeAndSynchronize(kPNumber, number);
}

QString UConfig::getPNumber() {
    return read(kPNumber);
}

// A null password removes the entry, and only a failed store of a real password is logged. The
// memory is updated either way, so getPassword still returns the password for this run when the
// store refused it.
void UConfig::setPassword(const QString& password) {
    platform::CredentialStore& store = platform::CredentialStore::shared();
    const bool stored = password.isNull() ? store.remove(kPasswordAccount)
                                          : store.store(kPasswordAccount, password);
    if (!stored && !password.isNull())
        qCWarning(lcKeychain) << "the password is kept in memory for this run only";
    remember(password);
}

// The lock covers only the memory check; the store lookup runs without it, so two callers may both
// ask the store and each remember what it got.
QString UConfig::getPassword() {
    PasswordMemory& memory = passwordMemory();
    {
        const std::lock_guard lock(memory.mutex);
        if (memory.known)
            return memory.value;
    }
    QString password = platform::CredentialStore::shared().lookup(kPasswordAccount);
    // An absent password is asked for again next time: the store may come up later.
    if (!password.isNull())
        remember(password);
    return password;
}

// May reach the credential store through getPassword when nothing is in memory yet.
bool UConfig::hasUserInfo() {
    return !Util::isEmpty(getUNumber()) && !Util::isEmpty(getPassword());
}

// Goes through setPassword, so the remembered password becomes null too and hasUserInfo turns
// false at once.
void UConfig::clearConfigs() {
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    defaults.removeObjectForKey(kUNumber);
    defaults.removeObjectForKey(kPNumber);
    setPassword(QString());
    defaults.synchronize();
}

// Copies the raw stored value under kPNumber; a null value removes "userName" through write.
void UConfig::saveZLUser() {
    writeAndSynchronize(kUserName, platform::UserDefaults::shared().value(kPNumber));
}

void UConfig::setSavePayState(const QVariantMap& payState) {
    writeAndSynchronize(kPayState, payState);
}

QVariantMap UConfig::getPayState() {
    return platform::UserDefaults::shared().dictionaryForKey(kPayState);
}

QColor UConfig::colorWithHexString(const QString& text) {
    return Util::colorWithHexString(text);
}

// Also clears the string, so the next getPassword goes to the store.
void UConfig::forgetCachedPasswordForTesting() {
    PasswordMemory& memory = passwordMemory();
    const std::lock_guard lock(memory.mutex);
    memory.known = false;
    memory.value.clear();
}
