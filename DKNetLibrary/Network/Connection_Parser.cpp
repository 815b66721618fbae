// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/Connection_Parser.h"

#include "DKNetLibrary/Network/NetController.h"
#include "DKNetLibrary/Network/NetLogging.h"
#include "DKNetLibrary/Network/NetState.h"
#include "DKNetLibrary/Network/ParserManager.h"
#include "Platform/Foundation/Log.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <climits>

namespace {

const QString kCustomUrlType = QStringLiteral("customUrlType");
const QString kNoParser = QStringLiteral("noParser");
const QString kCache = QStringLiteral("cache");
const QString kDataType = QStringLiteral("dataType");

// What the loading layer may hold of a reply before it is read: it stops taking from the
// socket past this, so a server streaming without end fills the socket, not our memory.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// A reply that carries an HTTP status and no error other than the status's own is a finished
// load, whatever the status; anything else is a failure of the connection.
bool isFinishedLoad(const QNetworkReply& reply) {
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const QNetworkReply::NetworkError error = reply.error();
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

// The response's header fields, a repeated field's values joined with ", " in the order
// received, as HTTP combines them. The loading layer joins repeated fields itself (names in any
// case) but puts a line feed between Set-Cookie values; no field value holds a line feed.
QVariantMap joinedHeaderFields(const QList<QNetworkReply::RawHeaderPair>& pairs) {
    QVariantMap header;
    for (const auto& [name, value] : pairs)
        header.insert(QString::fromLatin1(name),
                      QString::fromUtf8(value).replace(QLatin1Char('\n'), QStringLiteral(", ")));
    return header;
}

} // namespace

std::shared_ptr<Connection_Parser>
Connection_Parser::initWithTag(NetController* netShare, int tag, int connectID,
                               const QString& urlType, bool isCustomUrlType,
                               const QString& customUrlString, const QString& bodyString,
                               CallBackDelegate delegate, NetFinishBlock finished) {
    // Deleted from the event loop: the last reference may go inside one of its own events.
    std::shared_ptr<Connection_Parser> request(
        new Connection_Parser(netShare, tag, connectID, urlType, isCustomUrlType, bodyString,
                              std::move(delegate), std::move(finished)),
        [](Connection_Parser* dropped) { dropped->deleteLater(); });
    request->settle(customUrlString);
    return request;
}

Connection_Parser::Connection_Parser(NetController* netShare, int tag, int connectID,
                                     const QString& urlType, bool isCustomUrlType,
                                     const QString& bodyString, CallBackDelegate delegate,
                                     NetFinishBlock finished)
    : netShare_(netShare), connectID_(connectID), connectTag_(tag), urlType_(urlType),
      isCustomUrlType_(isCustomUrlType), bodyString_(bodyString),
      callBackDelegate_(std::move(delegate)), finishBlock_(std::move(finished)),
      isLog_(netShare->isLog()) {
    connectTimer_.setSingleShot(true);
    QObject::connect(&connectTimer_, &QTimer::timeout, this, &Connection_Parser::connectTimerFired);
}

Connection_Parser::~Connection_Parser() {
    // The queue may be gone by now: log on the flag taken at creation.
    if (isLog_)
        qCInfo(lcNetLib).noquote()
            << idAndType(QStringLiteral("请求——解析类\t释放connectID:%1__urlType:%2"));
    connectTimer_.stop();
    releaseReply(true);
}

void Connection_Parser::settle(const QString& customUrlString) {
    const QVariantMap urls = NetController::urlsSettings();
    if (urlType_ == kCustomUrlType) {
        urlString_ = customUrlString;
        dataType_ = netShare_->dataType();
    } else if (isCustomUrlType_) {
        const QString environment = netShare_->environmentName();
        const EnvironmentTable* table = netShare_->environmentTable();
        const QVariantMap entry =
            table ? table->configURL().value(urlType_).toMap() : QVariantMap();
        urlString_ = environment.isEmpty() ? QString() : entry.value(environment).toString();
        urlDictionary_ = entry;
        if (entry.contains(kDataType))
            dataType_ = entry.value(kDataType).toInt();
    } else {
        const QVariantMap entry =
            urls.value(QStringLiteral("serverInterface")).toMap().value(urlType_).toMap();
        urlString_ = netShare_->getUrlStringWithUrlType(urlType_, false);
        cacheString_ = entry.value(kCache).toString();
        noNeedParser_ = entry.value(kNoParser).toBool();
        if (entry.contains(kDataType))
            dataType_ = entry.value(kDataType).toInt();
        urlDictionary_.insert(kNoParser, noNeedParser_);
        if (entry.contains(kCache))
            urlDictionary_.insert(kCache, entry.value(kCache));
    }
    if (dataType_ == -1)
        dataType_ = netShare_->dataType();
    requestTimeout_ = urls.value(QStringLiteral("requestTimeout")).toInt();
    const qint64 maxReply = urls.value(QStringLiteral("maxReplyBytes")).toLongLong();
    if (maxReply > 0)
        maxReplyBytes_ = maxReply;

    log(idAndType(QStringLiteral("初始化请求对象 connectID:%1__urlType:%2")));
    log(QStringLiteral("请求的url是:%1").arg(netlog::url(urlString_)));
    log(QStringLiteral("发送的body是:%1\n\n")
            .arg(bodyString_.isNull() ? QStringLiteral("(null)")
                                      : platform::redactForm(bodyString_)));
}

void Connection_Parser::startConnect() {
    if (isConnect_ || isOver_)
        return;
    isConnect_ = true;
    started_ = true;
    const QVariantMap& cache = netShare_->cacheData();
    if (cache.contains(urlType_)) {
        const QVariant entry = cache.value(urlType_);
        log(idAndType(QStringLiteral("请求 connectID:%1__urlType:%2缓存的数据是:%3"),
                      netlog::describe(entry)));
        callBackWithConnectID(connectID_, entry, NetStateSuccess);
        return;
    }
    log(idAndType(QStringLiteral("请求对象 connectID:%1__urlType:%2发出")));
    xmlData_.clear();
    if (!filePath_.isEmpty()) {
        // Read from the event loop, never inside the start pass.
        filePending_ = true;
        QTimer::singleShot(0, this, &Connection_Parser::readFile);
    } else {
        loadUrl();
    }
    connectTimer_.start(std::clamp(requestTimeout_, 0, INT_MAX / 1000) * 1000);
    timerFired_ = false;
}

void Connection_Parser::loadUrl() {
    QNetworkRequest request{QUrl(urlString_)};
    if (!httpHeadDictionary_.isEmpty()) {
        log(idAndType(QStringLiteral("请求 connectID:%1__urlType:%2添加请求头信息")));
        for (auto it = httpHeadDictionary_.cbegin(); it != httpHeadDictionary_.cend(); ++it) {
            const QByteArray field = it.key().toUtf8();
            const QByteArray value = it.value().toString().toUtf8();
            const QByteArray existing = request.rawHeader(field);
            request.setRawHeader(field, existing.isEmpty() ? value : existing + ", " + value);
            log(QStringLiteral("Key:%1    Value:%2")
                    .arg(it.key(), netlog::headerValue(it.key(), it.value().toString())));
        }
    }
    const bool post = !bodyString_.isEmpty();
    // The reward service reads a form: say so when the requester named no type.
    if (post && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));

    QNetworkAccessManager& manager = netShare_->networkManager();
    QNetworkReply* reply =
        post ? manager.post(request, bodyString_.toUtf8()) : manager.get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    connect_ = reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this,
                     &Connection_Parser::onMetaDataChanged);
    QObject::connect(reply, &QIODevice::readyRead, this, &Connection_Parser::onReadyRead);
    QObject::connect(reply, &QNetworkReply::finished, this, &Connection_Parser::onReplyFinished);
    QObject::connect(reply, &QNetworkReply::errorOccurred, this, &Connection_Parser::onReplyError);
    // Server trust is never overridden: the platform's validation decides, a refusal fails.
    QObject::connect(
        reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
            qCWarning(lcNetLib) << "server trust refused for" << netlog::url(urlString_) << errors;
        });
}

void Connection_Parser::readFile() {
    if (!filePending_ || isOver_)
        return;
    filePending_ = false;
    const QString path =
        filePath_.startsWith(QLatin1String("file:")) ? QUrl(filePath_).toLocalFile() : filePath_;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        connectionFailed();
        return;
    }
    const auto self = shared_from_this();
    if (!takeBody(file)) {
        replyTooLarge();
        return;
    }
    if (file.error() != QFileDevice::NoError) {
        connectionFailed();
        return;
    }
    if (Connection_Parser_Delegate* delegate = callBackDelegate_.get())
        delegate->receiveData(xmlData_, connectID_);
    if (!isOver_)
        connectionFinished();
}

void Connection_Parser::onMetaDataChanged() {
    if (headerSent_ || isOver_ || !connect_)
        return;
    const QVariant status = connect_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    // A redirect the loading layer follows is not the final response; one it refuses ends the
    // request as a failure.
    static const QList<int> followed = {301, 302, 303, 305, 307, 308};
    if (followed.contains(status.toInt()) && connect_->hasRawHeader("Location"))
        return;
    headerSent_ = true;
    const QVariantMap header = joinedHeaderFields(connect_->rawHeaderPairs());
    if (Connection_Parser_Delegate* delegate = callBackDelegate_.get())
        delegate->getRequestHeaderWithConnectID(connectID_, status.toInt(), header);
}

void Connection_Parser::onReadyRead() {
    if (isOver_ || !connect_)
        return;
    const auto self = shared_from_this();
    const qsizetype before = xmlData_.size();
    if (!takeBody(*connect_)) {
        replyTooLarge();
        return;
    }
    if (xmlData_.size() == before)
        return;
    if (Connection_Parser_Delegate* delegate = callBackDelegate_.get())
        delegate->receiveData(xmlData_, connectID_);
}

void Connection_Parser::onReplyFinished() {
    if (isOver_ || !connect_)
        return;
    const auto self = shared_from_this();
    const qsizetype before = xmlData_.size();
    if (!takeBody(*connect_)) {
        replyTooLarge();
        return;
    }
    if (xmlData_.size() != before) {
        if (Connection_Parser_Delegate* delegate = callBackDelegate_.get())
            delegate->receiveData(xmlData_, connectID_);
        if (isOver_ || !connect_)
            return;
    }
    const bool finished = isFinishedLoad(*connect_);
    releaseReply(false);
    if (finished)
        connectionFinished();
    else
        connectionFailed();
}

void Connection_Parser::onReplyError() {
    if (isOver_ || !connect_)
        return;
    // An error status's own error comes just before the reply finishes. Any other error of a reply
    // already under way (a body that would not inflate, say) may never be followed by the
    // reply's end while its read buffer is bounded: it fails the request now.
    const QVariant status = connect_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() >= 400)
        return;
    const auto self = shared_from_this();
    qCWarning(lcNetLib).noquote() << "reply of" << netlog::url(urlString_)
                                  << "broke off:" << connect_->error();
    xmlData_.clear();
    connectionFailed();
}

bool Connection_Parser::takeBody(QIODevice& source) {
    // One byte past the cap is read to tell a body of exactly the cap from a larger one; the
    // rest is never taken in.
    const QByteArray piece = source.read(maxReplyBytes_ - xmlData_.size() + 1);
    xmlData_ += piece;
    return xmlData_.size() <= maxReplyBytes_;
}

void Connection_Parser::replyTooLarge() {
    qCWarning(lcNetLib).noquote() << "reply of" << netlog::url(urlString_) << "passed"
                                  << maxReplyBytes_ << "bytes: dropped unparsed";
    xmlData_.clear();
    xmlData_.squeeze();
    connectionFailed();
}

void Connection_Parser::connectionFailed() {
    stopTimer();
    log(idAndType(QStringLiteral("请求connectID:%1__urlType:%2请求网络出现问题")));
    stop();
    callBackWithConnectID(connectID_, QVariant(), NetStateFailed);
}

void Connection_Parser::connectTimerFired() {
    if (isOver_)
        return;
    log(idAndType(QStringLiteral("请求connectID:%1__urlType:%2请求网络连接超时")));
    timerFired_ = true;
    stop();
    callBackWithConnectID(connectID_, QVariant(), NetStateTimeout);
}

void Connection_Parser::connectionFinished() {
    stopTimer();
    log(idAndType(QStringLiteral("请求connectID:%1__urlType:%2请求输出数据:%3"),
                  QString::fromUtf8(xmlData_)));
    if (urlDictionary_.value(kNoParser).toBool()) {
        callBackWithConnectID(connectID_, xmlData_, NetStateRawData);
        return;
    }
    const auto self = shared_from_this();
    ParserManager::parserWithDate(
        xmlData_, dataType_, [this](int state, const QVariant& result) { parsed(state, result); });
}

void Connection_Parser::parsed(int state, const QVariant& result) {
    const bool json = dataType_ != 0;
    if (state == NetStateParseError) {
        log(idAndType(
            json ? QStringLiteral("请求 connectID:%1__urlType:%2 返回的json数据解析错误！")
                 : QStringLiteral("请求 connectID:%1__urlType:%2 返回的xml数据解析错误！")));
    } else if (state == NetStateSuccess) {
        applyCacheRule(result);
        log(idAndType(
            json ? QStringLiteral("请求 connectID:%1__urlType:%2 返回的json数据解析成功,数据是:%3")
                 : QStringLiteral("请求 connectID:%1__urlType:%2 返回的xml数据解析成功,数据是:%3"),
            netlog::describe(result)));
    }
    callBackWithConnectID(connectID_, result, state);
}

void Connection_Parser::applyCacheRule(const QVariant& result) {
    const QString rule = urlDictionary_.value(kCache).toString();
    if (rule.isEmpty() || result.typeId() != QMetaType::QVariantMap || !netShare_)
        return;
    if (rule == QLatin1String("YES")) {
        netShare_->cacheResult(urlType_, result.toMap());
        log(idAndType(QStringLiteral("请求 connectID:%1__urlType:%2 数据缓存成功")));
        return;
    }
    const qsizetype equals = rule.indexOf(QLatin1Char('='));
    if (equals < 0)
        return;
    const QVariant found = NetController::getObjectByKey(rule.left(equals), result);
    if (found.typeId() != QMetaType::QString || found.toString() != rule.mid(equals + 1))
        return;
    netShare_->cacheResult(urlType_, result.toMap());
    log(idAndType(QStringLiteral("请求connectID:%1__urlType:%2 数据缓存成功")));
}

void Connection_Parser::callBackWithConnectID(int connectID, const QVariant& data, int netState) {
    if (isOver_)
        return;
    // The queue drops its reference inside; this one keeps the request until delivery returns.
    const auto self = shared_from_this();
    isOver_ = true;
    isConnect_ = false;
    if (finishBlock_)
        finishBlock_(netState, data);
    if (Connection_Parser_Delegate* delegate = callBackDelegate_.get())
        delegate->callBackWithConnectID(connectID, data, netState);
    if (netShare_)
        netShare_->startNewConnectAndRemoveOld(connectTag_);
}

void Connection_Parser::stop() {
    log(idAndType(QStringLiteral("请求connectID:%1__urlType:%2请求停止")));
    if (!isConnect_)
        return;
    stopTimer();
    filePending_ = false;
    releaseReply(true);
}

void Connection_Parser::netForceStop(int) {
    log(idAndType(QStringLiteral("请求 connectID:%1__urlType%2请求被移除")));
    stop();
    callBackWithConnectID(connectID_, QVariant(), NetStateRemoved);
}

void Connection_Parser::abandon() {
    netShare_ = nullptr;
    isOver_ = true;
    isConnect_ = false;
    filePending_ = false;
    stopTimer();
    releaseReply(true);
}

QString Connection_Parser::getListElement(const QString& name, const QSet<QString>& keys) {
    return ParserManager::getListElement(name, keys);
}

void Connection_Parser::stopTimer() {
    if (timerFired_)
        return;
    connectTimer_.stop();
    timerFired_ = true;
}

void Connection_Parser::releaseReply(bool abort) {
    QNetworkReply* reply = connect_;
    connect_ = nullptr;
    if (!reply)
        return;
    reply->disconnect(this); // an own abort never produces a second outcome
    if (abort)
        reply->abort();
    reply->deleteLater();
}

void Connection_Parser::log(const QString& text) const {
    if (netShare_)
        netShare_->netLog(text);
}

QString Connection_Parser::idAndType(const QString& format, const QString& extra) const {
    if (extra.isNull())
        return format.arg(QString::number(connectID_), urlType_);
    return format.arg(QString::number(connectID_), urlType_, extra);
}
