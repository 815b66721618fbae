// SPDX-License-Identifier: GPL-3.0-or-later
// The account-service stand-in (tools/standins/account_service.py) running for one test on
// 127.0.0.1, with a deployment file pointing the client at it (installed as the shared
// Deployment while this object lives) and its control routes. Test thread.
#pragma once

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Shared.h"
#include "support/PeerProcess.h"

#include <QJsonObject>
#include <QStringList>
#include <memory>

class AccountStandIn {
public:
    static constexpr const char* kSigningKey = "00112233445566778899AABBCCDDEEFF";
    static constexpr const char* kPasswordKey = "0123456789ABCDEF0123456789ABCDEF";
    static constexpr const char* kSmsCode = "123456";
    // A registered user of the stand-in: phone, account number, uid, password.
    static constexpr const char* kPhone = "13800000000";
    static constexpr const char* kNumber = "95013000001";
    static constexpr const char* kUid = "10001";
    static constexpr const char* kPassword = "secret123";

    AccountStandIn();
    ~AccountStandIn();

    bool isRunning() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Points the client elsewhere (another deployment file replaces the shared one).
    void setDeployment(const QVariantMap& values);
    QVariantMap defaultDeployment() const;

    QStringList requestLog();                    // raw request targets, in order
    void setFault(const QJsonObject& fault);     // for the next command (of "cmd", when given)
    void setNextToken(const QJsonObject& token); // {"length": n} or {"invalidUtf8": true}
    void reset();

private:
    QByteArray control(const QByteArray& method, const QString& route, const QJsonObject& body);

    std::unique_ptr<PeerProcess> process_;
    quint16 port_ = 0;
    int deploymentCount_ = 0;
    std::unique_ptr<platform::Deployment> deployment_;
    std::unique_ptr<platform::ScopedShared<platform::Deployment>> scope_;
};
