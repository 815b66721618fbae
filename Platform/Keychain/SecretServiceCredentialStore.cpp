// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Keychain/SecretServiceCredentialStore.h"

#include "Platform/Foundation/Log.h"

#include <QByteArray>
#include <memory>

// glib names a struct member "signals", a word Qt's headers define as a macro.
#undef signals
#include <libsecret/secret.h>

namespace platform {

namespace {

// All three calls pass this same schema. libsecret matches items by schema name and by the
// "account" attribute, so a secret stored here can only be found or removed through it.
const SecretSchema& passwordSchema() {
    // A function-local static is built once, and C++ makes that first initialisation thread-safe.
    // The attribute list ends with an entry whose name is null.
    static const SecretSchema schema = {
        "dkvoip.Password",
        SECRET_SCHEMA_NONE,
        {
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return schema;
}

// The display label that libsecret stores with the item; lookups match on attributes, not on this
// label.
constexpr char kLabel[] = "DKVoip account password";

// Frees the GError that libsecret returns through its out-parameter, so each early return below
// releases it.
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Overwrites a secret's bytes before the buffer is released.
void wipe(QByteArray& bytes) {
    // explicit_bzero is not optimised away the way a plain memset before release can be; an empty
    // array has nothing to clear.
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
}

// Only called with a non-null error. It logs the account and libsecret's message, never a secret.
void warn(const char* what, const QString& account, const ErrorPtr& error) {
    qCWarning(lcKeychain).noquote()
        << "Secret Service: cannot" << what << "the credential of account" << account << "-"
        << QString::fromUtf8(error->message);
}

} // namespace

bool SecretServiceCredentialStore::store(const QString& account, const QString& secret) {
    const QByteArray name = account.toUtf8();
    QByteArray value = secret.toUtf8();
    GError* raw = nullptr;
    // The variadic attribute list is name/value pairs ending in nullptr; the secret is stored in
    // the default collection.
    const gboolean ok = secret_password_store_sync(&passwordSchema(), SECRET_COLLECTION_DEFAULT,
                                                   kLabel, value.constData(), nullptr, &raw,
                                                   "account", name.constData(), nullptr);
    // Runs before any return, so the UTF-8 copy is cleared whether the store succeeded or not.
    wipe(value);
    // Ownership is taken after wiping, so every path below frees the error.
    const ErrorPtr error(raw);
    if (error) {
        warn("store", account, error);
        return false;
    }
    // An error has already returned false, so this is libsecret's own result when no GError was
    // set.
    return ok;
}

// Returns a null string both when the call failed and when no item matches, so callers cannot tell
// the two apart.
QString SecretServiceCredentialStore::lookup(const QString& account) {
    const QByteArray name = account.toUtf8();
    GError* raw = nullptr;
    gchar* value = secret_password_lookup_sync(&passwordSchema(), nullptr, &raw, "account",
                                               name.constData(), nullptr);
    const ErrorPtr error(raw);
    if (error) {
        warn("look up", account, error);
        return {};
    }
    if (!value)
        return {};
    // The text is copied into the QString before the C buffer is freed.
    QString secret = QString::fromUtf8(value);
    secret_password_free(value); // wipes the buffer
    return secret;
}

bool SecretServiceCredentialStore::remove(const QString& account) {
    const QByteArray name = account.toUtf8();
    GError* raw = nullptr;
    // FALSE without an error means there was nothing to remove: the account holds no secret
    // afterwards either way.
    secret_password_clear_sync(&passwordSchema(), nullptr, &raw, "account", name.constData(),
                               nullptr);
    // The result depends only on whether an error was set; libsecret's boolean is not read.
    const ErrorPtr error(raw);
    if (error) {
        warn("remove", account, error);
        return false;
    }
    return true;
}

} // namespace platform
