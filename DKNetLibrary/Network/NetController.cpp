// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/NetController.h"

#include "DKNetLibrary/Network/Connection_Parser.h"
#include "DKNetLibrary/Network/NetLogging.h"
#include "DKNetLibrary/Network/SharedInstance.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/NetworkActivityIndicator.h"
#include "Platform/Foundation/Text.h"

#include <QNetworkAccessManager>
#include <algorithm>

namespace {
const QString kCustomUrlType = QStringLiteral("customUrlType");
}

NetController::NetController() : manager_(std::make_unique<QNetworkAccessManager>()) {
    const QVariantMap urls = urlsSettings();
    isLog_ = urls.value(QStringLiteral("Debug")).toBool();
    dataType_ = urls.value(QStringLiteral("dataType")).toInt();
    indicatorVisible_ = urls.value(QStringLiteral("networkActivityIndicatorVisible")).toBool();
    parallelCount_ = urls.value(QStringLiteral("parallelCount")).toInt();
    if (urls.isEmpty())
        qCWarning(lcNetLib) << "settings \"Urls\" missing or unreadable: no request will start";
    else if (parallelCount_ < 1)
        qCWarning(lcNetLib) << "settings \"Urls\" give parallelCount" << parallelCount_
                            << "(below 1): no request will start";
}

NetController::~NetController() {
    // Requests still queued lose their queue: nothing of theirs may reach it any more.
    for (const auto& request : connectionArray_)
        request->abandon();
}

NetController& NetController::shareNetController() {
    return sharedInstance<NetController>();
}

QVariantMap NetController::urlsSettings() {
    QVariantMap urls = platform::Bundle::main().plistForResource(QStringLiteral("Urls"));
    for (const char* key : {"serverAddress", "customInterface", "appAddress"}) {
        const QVariant value = platform::Deployment::shared().optionalValue(
            QStringLiteral("Urls.") + QLatin1String(key));
        if (value.typeId() == QMetaType::QVariantMap)
            urls.insert(QLatin1String(key), value);
    }
    return urls;
}

void NetController::setEnvironmentTable(std::shared_ptr<const EnvironmentTable> table) {
    environment_ = std::move(table);
}

QString NetController::environmentName() const {
    if (!environment_) {
        if (!warnedNoEnvironment_)
            qCWarning(lcNetLib) << "no environment table installed: requests by environment "
                                   "URL type get no address";
        warnedNoEnvironment_ = true;
        return {};
    }
    const QVariantList names =
        environment_->environmentInfo().value(QStringLiteral("environments")).toList();
    return names.value(environment_->environmentIndex()).toString();
}

std::shared_ptr<Connection_Parser> NetController::makeRequest(int connectID, const QString& urlType,
                                                              bool isCustom, const QString& url,
                                                              const QString& body,
                                                              CallBackDelegate delegate,
                                                              NetFinishBlock finished) {
    return Connection_Parser::initWithTag(this, connectTag_, connectID, urlType, isCustom, url,
                                          body, std::move(delegate), std::move(finished));
}

void NetController::sendRequestWithID(int connectID, const QString& url, const QString& body,
                                      const QVariantMap& headers, bool parse, int dataType,
                                      CallBackDelegate delegate, bool removePrevious,
                                      NetFinishBlock finished) {
    auto request = makeRequest(connectID, kCustomUrlType, true, url, body, std::move(delegate),
                               std::move(finished));
    request->setHttpHeadDictionary(headers);
    request->setDataType(dataType);
    request->setUrlDictionary({{QStringLiteral("noParser"), !parse}});
    addNewRequest(std::move(request), removePrevious);
}

void NetController::sendRequestWithIDURLType(int connectID, const QString& urlType,
                                             const QString& body, const QVariantMap& headers,
                                             CallBackDelegate delegate, bool removePrevious,
                                             NetFinishBlock finished) {
    sendByType(connectID, urlType, false, body, headers, std::move(delegate), removePrevious,
               std::move(finished));
}

void NetController::sendRequestWithIDCustomURLType(int connectID, const QString& urlType,
                                                   const QString& body, const QVariantMap& headers,
                                                   CallBackDelegate delegate, bool removePrevious,
                                                   NetFinishBlock finished) {
    sendByType(connectID, urlType, true, body, headers, std::move(delegate), removePrevious,
               std::move(finished));
}

void NetController::sendByType(int connectID, const QString& urlType, bool isCustom,
                               const QString& body, const QVariantMap& headers,
                               CallBackDelegate delegate, bool removePrevious,
                               NetFinishBlock finished) {
    auto request = makeRequest(connectID, urlType, isCustom, QString(), body, std::move(delegate),
                               std::move(finished));
    request->setHttpHeadDictionary(headers);
    addNewRequest(std::move(request), removePrevious);
}

void NetController::sendRequestWithIDFilePath(int connectID, const QString& filePath, int dataType,
                                              CallBackDelegate delegate, bool removePrevious,
                                              NetFinishBlock finished) {
    auto request = makeRequest(connectID, kCustomUrlType, true, QString(), QString(),
                               std::move(delegate), std::move(finished));
    request->setFilePath(filePath);
    request->setDataType(dataType);
    addNewRequest(std::move(request), removePrevious);
}

void NetController::addNewRequest(std::shared_ptr<Connection_Parser> request, bool removePrevious) {
    if (removePrevious)
        removeAllRequest();
    showNetworkActivityIndicatorVisible(true);
    connectTag_ += 1;
    const int connectID = request->connectID();
    const QString urlType = request->urlType();
    connectionArray_.push_back(std::move(request));
    netLog(QStringLiteral("添加新的请求对象 connectID:%1__urlType:%2 到队列请求队列总数:%3\n")
               .arg(QString::number(connectID), urlType, QString::number(connectionArray_.size())));
    startNewRequest();
}

void NetController::startNewRequest() {
    if (removing_ > 0)
        return;
    if (starting_) { // a cached answer or a callback asked from inside the pass: walk again
        startAgain_ = true;
        return;
    }
    starting_ = true;
    do {
        startAgain_ = false;
        // By index, re-reading the length after every start: a cached answer or a callback
        // may have shortened (or grown) the queue meanwhile.
        for (size_t i = 0; i < std::min(connectionArray_.size(),
                                        static_cast<size_t>(std::max(parallelCount_, 0)));) {
            const std::shared_ptr<Connection_Parser> request = connectionArray_[i];
            if (!request->isConnect() && !request->isOver()) {
                runningRequest_ += 1;
                request->startConnect();
            }
            if (i < connectionArray_.size() && connectionArray_[i] == request)
                ++i;
        }
    } while (startAgain_);
    starting_ = false;
}

void NetController::startNewConnectAndRemoveOld(int tag) {
    const auto it =
        std::find_if(connectionArray_.begin(), connectionArray_.end(),
                     [tag](const auto& request) { return request->connectTag() == tag; });
    if (it != connectionArray_.end()) {
        if ((*it)->hasStarted())
            runningRequest_ -= 1;
        connectionArray_.erase(it);
    }
    if (removing_ > 0)
        return;
    if (!connectionArray_.empty())
        startNewRequest();
    else
        showNetworkActivityIndicatorVisible(false);
}

void NetController::forceStop(const std::vector<std::shared_ptr<Connection_Parser>>& requests) {
    removing_ += 1;
    for (const auto& request : requests) {
        if (!request->isOver())
            request->netForceStop(0);
    }
    removing_ -= 1;
    if (removing_ > 0)
        return;
    if (connectionArray_.empty())
        showNetworkActivityIndicatorVisible(false);
    else
        startNewRequest();
}

void NetController::removeRequestWithConnect(int connectID,
                                             const Connection_Parser_Delegate* delegate) {
    std::vector<std::shared_ptr<Connection_Parser>> matching;
    for (const auto& request : connectionArray_) {
        if (request->connectID() == connectID && request->callBackDelegate().identity() == delegate)
            matching.push_back(request);
    }
    forceStop(matching);
}

void NetController::removeAllRequest() {
    const auto snapshot = connectionArray_; // requests queued meanwhile stay
    forceStop(snapshot);
}

void NetController::removeCacheWithURLType(const QString& urlType) {
    cacheData_.remove(urlType);
}

void NetController::cacheResult(const QString& urlType, const QVariantMap& result) {
    cacheData_.insert(urlType, result);
}

void NetController::removeAllData() {
    cacheData_.clear();
}

QString NetController::getUrlStringWithUrlType(const QString& urlType, bool isCustom) const {
    const QVariantMap urls = urlsSettings();
    const QString environment = urls.value(QStringLiteral("DK_ENVIRONMENT")).toString();
    if (isCustom)
        return urls.value(QStringLiteral("customInterface"))
            .toMap()
            .value(urlType)
            .toMap()
            .value(environment)
            .toString();
    const QString address =
        urls.value(QStringLiteral("serverAddress")).toMap().value(environment).toString();
    const QString path = urls.value(QStringLiteral("serverInterface"))
                             .toMap()
                             .value(urlType)
                             .toMap()
                             .value(QStringLiteral("urlString"))
                             .toString();
    return QStringLiteral("%1/%2").arg(address, path);
}

QVariant NetController::getObjectByKey(const QString& path, const QVariant& object) {
    if (object.typeId() != QMetaType::QVariantMap)
        return {};
    return platform::objectByPath(object, path);
}

void NetController::netLog(const QString& text) const {
    if (isLog_)
        qCInfo(lcNetLib).noquote() << text;
}

void NetController::showNetworkActivityIndicatorVisible(bool visible) const {
    if (indicatorVisible_)
        platform::NetworkActivityIndicator::shared().setVisible(visible);
}
