// SPDX-License-Identifier: GPL-3.0-or-later
// The stored account: user id, telephony number and mobile number in the user defaults, the
// password in the credential store, and the last reward state. Main thread (thread-safe).
#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

class UConfig {
public:
    static void setUID(const QString& uid); // not synchronized at once
    static QString getUID();
    static void setUNumber(const QString& number);
    static QString getUNumber();
    static void setPNumber(const QString& number);
    static QString getPNumber();
    // In the credential store; a null password removes it. Kept in memory once read, and for
    // this run only when the store refuses it.
    static void setPassword(const QString& password);
    static QString getPassword();

    static bool hasUserInfo(); // telephony number and password both present
    // Forgets the telephony number, the mobile number and the password; the user id, the last
    // mobile number for the login screen and the reward state stay.
    static void clearConfigs();
    static void saveZLUser(); // the mobile number becomes the login screen's "userName"
    static void setSavePayState(const QVariantMap& payState);
    static QVariantMap getPayState();

    static QColor colorWithHexString(const QString& text);

    // Drops the password kept in memory, so that the next read asks the store.
    static void forgetCachedPasswordForTesting();
};
