// SPDX-License-Identifier: GPL-3.0-or-later
// The application's configuration request (connect ID 21): fetches the maker's document, stores
// the feature switch "kIsShowUserPay", posts "kSwitchGet" and raises the update prompt. Owned
// by the application object; its alerts and the queue's weak reference die with it. Main thread.
#pragma once

#include "DKNetLibrary/Network/Connection_Parser_Delegate.h"

#include <QObject>
#include <QString>
#include <QVariant>

class AppConfigRequest : public QObject, public Connection_Parser_Delegate {
    Q_OBJECT
public:
    static constexpr int kConnectID = 21;

    explicit AppConfigRequest(QObject* parent = nullptr);

    // GET <AppDelegate.configBase>/app/ios/zl/iphone_config.xml, parsed as XML.
    void sentAppConfigRequest();
    void callBackWithConnectID(int connectID, const QVariant& data, int netState) override;

    // The store page of the active environment ("Urls" "appAddress" at "DK_ENVIRONMENT").
    static QString getAppAddress();
    // The "/"-path look-up that gives "" where the other gives null.
    static QString getStringByKey(const QString& path, const QVariantMap& dictionary);
    // "Application/IOS_appUpdataUrl", line feeds trimmed at both ends and every space removed.
    static QString updateAddress(const QVariantMap& document);
    // The last "Application/IOS_switchList" entry for `version` says "showUserPay" "true".
    static bool showUserPay(const QVariantMap& document, const QString& version);

private:
    void prompt(int versionState, const QString& address);
    void openUpdate(const QString& address, bool markUnzip);

    QString address_; // of the document last asked for, for the log
};
