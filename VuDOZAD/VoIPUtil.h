// SPDX-License-Identifier: GPL-3.0-or-later
// The telephony library's toolbox: crypto and device texts for the account client, the server
// address, the client description and the dialled number for the engine. Stateless; any thread.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class VoIPUtil {
public:
    // Crypto (VoIPUtilCrypto.cpp).
    // Base64 `plain` encrypted with single DES-ECB, PKCS#7 padding, under the first 8 bytes of
    // the Base64 `key`; Base64 out. Inputs that are not Base64 count as what the decoder yields.
    static QString des(const QString& key, const QString& plain);
    static QString md5(const QString& text); // 32 lower-case hex digits of the UTF-8 bytes
    static QString makeUUID();               // 32 lower-case hex digits, no dashes

    // Device texts (VoIPUtilDevice.cpp).
    static QString getClientInfo(); // "<banner>@<model> iOS <version>"
    static QString getDevID();      // asks the provider once more when the answer is empty
    static QString getDevInfo();    // "<model> iOS <version>*<device id>"
    static bool systemBeforeSeven();
    static bool systemBeforeFive();
    static QString documentFolder(); // the application's data folder
    static QString bundleFolder();   // the executable's folder

    // Network (VoIPUtilNetwork.cpp); blocking.
    // "host[:port]" as "a.b.c.d[:port]"; an address literal as given; null when the host is
    // unreachable or does not resolve.
    static QString getIPByDomain(const QString& domain);
    // The request class's host check over the host's reachability flags.
    static bool canConnectTo(const QString& host);
    // Up IPv4 interfaces, each name once, without 127.0.0.1; nothing when unreadable.
    static std::optional<QStringList> getLocalIPs();
    static QString getLocalHost(); // "<host name>.local"; null when unreadable
    static QString getLocalIP();   // first IPv4 address of getLocalHost(); null when unresolved

    // Texts (VoIPUtilText.cpp).
    static bool isEmpty(const QString& text);
    static QString trimString(const QString& text);
    static void checkCallNumber(QString& number); // "86"+11 digits -> "0"+11; "1"+10 -> "0"+11
    static QString substringFromStart(const QString& text, const QString& separator);
    static QString correctPhone(const QString& phone); // null when acceptable, else the message
    static bool isNum(const QString& text);

    // Dates in the system time zone (VoIPUtilDate.cpp).
    struct DateComponents {
        int year, month, day, hour, minute, second;
        int weekday; // 1 = Sunday
    };
    static QString getShowTime(const QDateTime& date, bool withTime);
    static QString getCurrentTime();
    static QString getCurrentTime2();
    static QString stringFromDate(const QDateTime& date);       // "yyyy-MM-dd HH:mm:ss"
    static QString stringFromExpireDate(const QDateTime& date); // "yyyy-MM-dd"
    // "yyyy-MM-dd ahh:mm:ss" with "上午"/"下午"; invalid when the text does not match.
    static QDateTime dateFromString(const QString& text);
    static QDateTime dateFromString2(const QString& text);
    static DateComponents date2DateComponent(const QDateTime& date);
};
