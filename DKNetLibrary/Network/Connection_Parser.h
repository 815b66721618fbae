// SPDX-License-Identifier: GPL-3.0-or-later
// One request of the queue: settles its address and handling, loads it (or reads a local file)
// under a time-out timer of its own, parses the body, applies its cache rule and delivers
// exactly one result. Main thread; made by NetController and held by shared_ptr.
#pragma once

#include "DKNetLibrary/Network/CallBackDelegate.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariant>
#include <memory>

class NetController;

class Connection_Parser : public QObject, public std::enable_shared_from_this<Connection_Parser> {
    Q_OBJECT
public:
    // initWithTag:ConnectID:URLType:isCustomUrlType:CustomUrlString:BodyString:CallBack:Finished:
    static std::shared_ptr<Connection_Parser>
    initWithTag(NetController* netShare, int tag, int connectID, const QString& urlType,
                bool isCustomUrlType, const QString& customUrlString, const QString& bodyString,
                CallBackDelegate delegate, NetFinishBlock finished);
    ~Connection_Parser() override;

    void startConnect(); // once; a cached answer is delivered inside
    void stop();
    void netForceStop(int ignored); // reports the request's own connect ID with net state 5
    void callBackWithConnectID(int connectID, const QVariant& data, int netState); // at most once
    void connectTimerFired();
    static QString getListElement(const QString& name, const QSet<QString>& keys);

    NetController* netShare() const { return netShare_; }
    int connectID() const { return connectID_; }
    int connectTag() const { return connectTag_; }
    const QString& urlType() const { return urlType_; }
    bool isCustomUrlType() const { return isCustomUrlType_; }
    const QString& urlString() const { return urlString_; }
    const QString& filePath() const { return filePath_; }
    void setFilePath(const QString& path) { filePath_ = path; }
    const QString& bodyString() const { return bodyString_; }
    const QVariantMap& httpHeadDictionary() const { return httpHeadDictionary_; }
    void setHttpHeadDictionary(const QVariantMap& headers) { httpHeadDictionary_ = headers; }
    int dataType() const { return dataType_; }
    void setDataType(int type) { dataType_ = type; }
    const QVariantMap& urlDictionary() const { return urlDictionary_; }
    void setUrlDictionary(const QVariantMap& dictionary) { urlDictionary_ = dictionary; }
    bool noNeedParser() const { return noNeedParser_; }
    const QString& cacheString() const { return cacheString_; }
    int requestTimeout() const { return requestTimeout_; }
    // The largest body kept: the settings file's "maxReplyBytes", else kDefaultMaxReplyBytes.
    qint64 maxReplyBytes() const { return maxReplyBytes_; }
    static constexpr qint64 kDefaultMaxReplyBytes = 4 * 1024 * 1024;
    const CallBackDelegate& callBackDelegate() const { return callBackDelegate_; }
    const NetFinishBlock& finishBlock() const { return finishBlock_; }
    bool isConnect() const { return isConnect_; }
    bool isOver() const { return isOver_; }
    QNetworkReply* connect() const { return connect_; }
    const QByteArray& xmlData() const { return xmlData_; }
    const QTimer& connectTimer() const { return connectTimer_; }
    bool timerFired() const { return timerFired_; }

    bool hasStarted() const { return started_; }
    void abandon(); // the queue goes away: stop silently, deliver nothing

private:
    Connection_Parser(NetController* netShare, int tag, int connectID, const QString& urlType,
                      bool isCustomUrlType, const QString& bodyString, CallBackDelegate delegate,
                      NetFinishBlock finished);
    void settle(const QString& customUrlString);
    void loadUrl();
    void readFile();
    void onMetaDataChanged();
    void onReadyRead();
    bool takeBody(QIODevice& source); // false once the body would pass maxReplyBytes
    void replyTooLarge();
    void onReplyFinished();
    void onReplyError(); // a reply under way that broke fails at once
    void connectionFailed();
    void connectionFinished();
    void parsed(int state, const QVariant& result);
    void applyCacheRule(const QVariant& result);
    void stopTimer();
    void releaseReply(bool abort);
    void log(const QString& text) const;
    QString idAndType(const QString& format, const QString& extra = QString()) const;

    NetController* netShare_;
    int connectID_;
    int connectTag_;
    QString urlType_;
    bool isCustomUrlType_;
    QString urlString_;
    QString filePath_;
    QString bodyString_;
    QVariantMap httpHeadDictionary_;
    int dataType_ = -1;
    QVariantMap urlDictionary_;
    bool noNeedParser_ = false;
    QString cacheString_;
    int requestTimeout_ = 0;
    qint64 maxReplyBytes_ = kDefaultMaxReplyBytes;
    CallBackDelegate callBackDelegate_;
    NetFinishBlock finishBlock_;
    bool isConnect_ = false;
    bool isOver_ = false;
    QPointer<QNetworkReply> connect_;
    QByteArray xmlData_;
    QTimer connectTimer_;
    bool timerFired_ = false;

    bool started_ = false;
    bool filePending_ = false;
    bool headerSent_ = false;
    bool isLog_ = false; // the queue's, for the log line of the request's end
};
