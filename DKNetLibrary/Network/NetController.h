// SPDX-License-Identifier: GPL-3.0-or-later
// The network library's one request queue: requests numbered by tag in arrival order, at most
// parallelCount running, a result cache by URL type, each outcome reported once as (connect ID,
// data, net state). Main thread; only the creation of the shared instance is guarded.
#pragma once

#include "DKNetLibrary/Network/CallBackDelegate.h"
#include "DKNetLibrary/Network/EnvironmentTable.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class Connection_Parser;
class QNetworkAccessManager;

class NetController {
public:
    NetController(); // reads "Urls" once
    ~NetController();
    NetController(const NetController&) = delete;
    NetController& operator=(const NetController&) = delete;

    static NetController& shareNetController(); // or a test's replacement (ScopedShared)
    // The settings file "Urls" with the deployment's addresses laid over it.
    static QVariantMap urlsSettings();

    void setEnvironmentTable(std::shared_ptr<const EnvironmentTable> table);
    const EnvironmentTable* environmentTable() const { return environment_.get(); }

    // sendRequestWithID:CustomURLString:Body:HttpHead:Parser:DataType:CallBackDelegate:
    // RemovePreviousRequest:Finished:
    void sendRequestWithID(int connectID, const QString& url, const QString& body,
                           const QVariantMap& headers, bool parse, int dataType,
                           CallBackDelegate delegate, bool removePrevious, NetFinishBlock finished);
    // sendRequestWithID:URLType:Body:HttpHead:CallBackDelegate:RemovePreviousRequest:Finished:
    void sendRequestWithIDURLType(int connectID, const QString& urlType, const QString& body,
                                  const QVariantMap& headers, CallBackDelegate delegate,
                                  bool removePrevious, NetFinishBlock finished);
    // sendRequestWithID:CustomURLType:Body:HttpHead:CallBackDelegate:RemovePreviousRequest:
    // Finished:
    void sendRequestWithIDCustomURLType(int connectID, const QString& urlType, const QString& body,
                                        const QVariantMap& headers, CallBackDelegate delegate,
                                        bool removePrevious, NetFinishBlock finished);
    // sendRequestWithID:FilePath:DataType:CallBackDelegate:RemovePreviousRequest:Finished:
    void sendRequestWithIDFilePath(int connectID, const QString& filePath, int dataType,
                                   CallBackDelegate delegate, bool removePrevious,
                                   NetFinishBlock finished);

    void addNewRequest(std::shared_ptr<Connection_Parser> request, bool removePrevious);
    void startNewRequest();
    void startNewConnectAndRemoveOld(int tag);
    void removeRequestWithConnect(int connectID, const Connection_Parser_Delegate* delegate);
    void removeAllRequest();
    void removeCacheWithURLType(const QString& urlType);
    void removeAllData();

    QString getUrlStringWithUrlType(const QString& urlType, bool isCustom) const;
    static QVariant getObjectByKey(const QString& path, const QVariant& object);
    void netLog(const QString& text) const;
    void showNetworkActivityIndicatorVisible(bool visible) const;

    const std::vector<std::shared_ptr<Connection_Parser>>& connectionArray() const {
        return connectionArray_;
    }
    int connectTag() const { return connectTag_; }
    const QVariantMap& cacheData() const { return cacheData_; }
    void setCacheData(const QVariantMap& cache) { cacheData_ = cache; }
    // Stores a copy of `result` under `urlType`, replacing an older entry.
    void cacheResult(const QString& urlType, const QVariantMap& result);
    bool isLog() const { return isLog_; }
    void setIsLog(bool on) { isLog_ = on; }
    int dataType() const { return dataType_; }
    void setDataType(int type) { dataType_ = type; }
    bool isNetworkActivityIndicatorVisible() const { return indicatorVisible_; }
    void setIsNetworkActivityIndicatorVisible(bool on) { indicatorVisible_ = on; }
    int parallelCount() const { return parallelCount_; }
    void setParallelCount(int count) { parallelCount_ = count; }
    int runningRequest() const { return runningRequest_; }

    QNetworkAccessManager& networkManager() const { return *manager_; }
    // The active environment's name from the installed table; empty (warned once) without one.
    QString environmentName() const;

private:
    std::shared_ptr<Connection_Parser> makeRequest(int connectID, const QString& urlType,
                                                   bool isCustom, const QString& url,
                                                   const QString& body, CallBackDelegate delegate,
                                                   NetFinishBlock finished);
    // A request by a URL type of the settings file (isCustom clear) or of the environment table.
    void sendByType(int connectID, const QString& urlType, bool isCustom, const QString& body,
                    const QVariantMap& headers, CallBackDelegate delegate, bool removePrevious,
                    NetFinishBlock finished);
    void forceStop(std::vector<std::shared_ptr<Connection_Parser>> requests); // a snapshot

    std::vector<std::shared_ptr<Connection_Parser>> connectionArray_;
    int connectTag_ = 0;
    QVariantMap cacheData_;
    bool isLog_ = false;
    int dataType_ = 0;
    bool indicatorVisible_ = false;
    int parallelCount_ = 0;
    int runningRequest_ = 0;

    int removing_ = 0;      // removals under way: finish steps start nothing
    bool starting_ = false; // a start pass is walking the queue
    bool startAgain_ = false;
    mutable bool warnedNoEnvironment_ = false;
    std::shared_ptr<const EnvironmentTable> environment_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};
