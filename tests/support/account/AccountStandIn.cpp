// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/account/AccountStandIn.h"

#include "Platform/Foundation/PropertyList.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = 10000;
constexpr int kControlMs = 5000;

} // namespace

AccountStandIn::AccountStandIn() {
    // The stand-in runs in its own work directory: the users file and port file live there.
    process_ = std::make_unique<PeerProcess>(
        QStringLiteral(DK_SOURCE_DIR "/tools/standins/account_service.py"),
        QStringList{"--port", "0", "--port-file", "port", "--signing-key", kSigningKey,
                    "--password-key", kPasswordKey, "--users", "users.json", "--fixed-code",
                    kSmsCode});
    const QString dir = process_->workDir();
    QFile users(dir + "/users.json");
    if (!users.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << users.fileName().toStdString();
        return;
    }
    users.write(
        QJsonDocument(
            QJsonArray{QJsonObject{
                {"phone", kPhone}, {"number", kNumber}, {"uid", kUid}, {"password", kPassword}}})
            .toJson());
    users.close();

    if (!process_->start() ||
        !process_->waitForOutput(QRegularExpression("listening on"), kStartMs)) {
        ADD_FAILURE() << "the account stand-in did not start";
        return;
    }
    QFile portFile(dir + "/port");
    if (portFile.open(QIODevice::ReadOnly))
        port_ = quint16(portFile.readAll().trimmed().toUInt());
    if (port_ == 0) {
        ADD_FAILURE() << "the account stand-in wrote no port";
        return;
    }
    setDeployment(defaultDeployment());
}

AccountStandIn::~AccountStandIn() {
    scope_.reset();
    if (process_)
        process_->stop();
}

QString AccountStandIn::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QVariantMap AccountStandIn::defaultDeployment() const {
    return {{"account.commandURL", baseUrl() + "/httpservice?"},
            {"account.tokenURL", baseUrl() + "/getlogintoken1"},
            {"account.signingKey", kSigningKey},
            {"account.passwordKey", kPasswordKey}};
}

void AccountStandIn::setDeployment(const QVariantMap& values) {
    // Each file is new: a Deployment reads its file once.
    const QString path =
        QStringLiteral("%1/deployment-%2.plist").arg(process_->workDir()).arg(++deploymentCount_);
    ASSERT_TRUE(platform::PropertyList::writeFile(path, values));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    scope_.reset();
    deployment_ = std::make_unique<platform::Deployment>(path);
    scope_ = std::make_unique<platform::ScopedShared<platform::Deployment>>(*deployment_);
}

QByteArray AccountStandIn::control(const QByteArray& method, const QString& route,
                                   const QJsonObject& body) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(baseUrl() + "/_standin/" + route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setTransferTimeout(kControlMs);
    QNetworkReply* reply = manager.sendCustomRequest(
        request, method, method == "POST" ? QJsonDocument(body).toJson() : QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        ADD_FAILURE() << "stand-in control " << route.toStdString() << ": "
                      << reply->errorString().toStdString();
    reply->deleteLater();
    return answer;
}

QStringList AccountStandIn::requestLog() {
    QStringList targets;
    for (const QJsonValue& value : QJsonDocument::fromJson(control("GET", "log", {})).array())
        targets << value.toString();
    return targets;
}

void AccountStandIn::setFault(const QJsonObject& fault) {
    control("POST", "fault", fault);
}

void AccountStandIn::setNextToken(const QJsonObject& token) {
    control("POST", "token", token);
}

void AccountStandIn::reset() {
    control("POST", "reset", {});
}
