// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/KXHttpRequest.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Reachability/Reachability.h"
#include "VuDOZAD/AccountSettings.h"
#include "VuDOZAD/KXReachabilityProbe.h"
#include "VuDOZAD/KXUrlError.h"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <curl/curl.h>
#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcAccount) // the account client's, defined with its commands

namespace {

// Domain of the two shared errors; transfer failures use kUrlErrorDomain instead.
constexpr const char* kErrorDomain = "ASIHTTPRequestErrorDomain";
constexpr const char* kUrlErrorDomain = "NSURLErrorDomain";
constexpr int kMaxRedirects = 10;

void initCurlOnce() {
    // curl_global_init is not thread-safe, so call_once runs it once however many threads start
    // requests.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlFree {
    // The deleter lets every return path in startSynchronous free the handle.
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct Transfer {
    QByteArray data;
    qint64 cap = 0;
    bool overflowed = false;
};

size_t collect(char* bytes, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Checked before appending, so data never passes cap. With cap 1048576 and 1048000 bytes held,
    // a 1000-byte chunk trips it.
    if (transfer->data.size() + qint64(length) > transfer->cap) {
        transfer->overflowed = true;
        return 0; // stops the transfer: a reply over the cap is never parsed in part
    }
    transfer->data.append(bytes, qsizetype(length));
    return length;
}

// Strict UTF-8: null when the bytes are not valid UTF-8.
QString strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    // Empty input can decode to a null text; it is made empty so that only invalid UTF-8 gives
    // null.
    return text.isNull() ? QString(u""_qs) : text;
}

} // namespace

// Stores the URL only; nothing is sent until startSynchronous.
KXHttpRequest::KXHttpRequest(const QUrl& url) : requestUrl_(url) {}

std::unique_ptr<KXHttpRequest> KXHttpRequest::requestWithURL(const QUrl& url) {
    return std::make_unique<KXHttpRequest>(url);
}

std::unique_ptr<KXHttpRequest> KXHttpRequest::requestWithString(const QString& url) {
    return requestWithURL(QUrl(url, QUrl::StrictMode));
}

const KXError& KXHttpRequest::connectionFailedError() {
    static const KXError error{kErrorDomain, 0, QStringLiteral("connection failed!!!")};
    return error;
}

const KXError& KXHttpRequest::notReachableError() {
    // send() compares errors against this one by value and maps a match to -1.
    static const KXError error{kErrorDomain, 1,
                               QStringLiteral("The connection is not reachable!!!")};
    return error;
}

void KXHttpRequest::startSynchronous() {
    initCurlOnce();
    // Clearing first means a reused request never shows an earlier run's reply or error.
    receivedData_.clear();
    responseString_ = QString();
    error_.reset();

    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        error_ = KXError{kUrlErrorDomain, KXUrlError::Unknown,
                         QStringLiteral("cannot start a transfer")};
        return;
    }
    const QByteArray url = requestUrl_.toEncoded();
    // AccountSettings clamps both values to at least 1, so curl never gets a zero time-out, which
    // would mean none.
    const long timeout = long(AccountSettings::timeoutSeconds());
    Transfer transfer;
    transfer.cap = AccountSettings::maxReplyBytes();

    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    // Time-outs then use no signals, which threads running requests at once need.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    // The time-out bounds the whole exchange, so a server dripping bytes holds no command open.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeout);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, long(kMaxRedirects));
    // The first request and every redirect are limited to http and https.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);

    const CURLcode result = curl_easy_perform(curl.get());
    // Checked before the result: the refused write makes curl_easy_perform fail, and would
    // otherwise be reported as a transfer error.
    if (transfer.overflowed) {
        qCWarning(lcAccount).noquote() << "reply of" << platform::redactUrl(requestUrl_) << "passed"
                                       << transfer.cap << "bytes: dropped unread";
        return; // unreadable: neither reply text nor error
    }
    if (result != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_OS_ERRNO, &osErrno);
        // Whether the host can be reached feeds fromCurl's choice of code. When fromCurl gives no
        // code, the error falls back to notReachableError.
        const bool network = platform::Reachability::shared().canConnectTo(requestUrl_.host());
        if (const auto code = KXUrlError::fromCurl(result, osErrno, network))
            error_ = KXError{kUrlErrorDomain, *code, QString::fromUtf8(curl_easy_strerror(result))};
        else
            error_ = notReachableError();
        return;
    }
    // A successful exchange with an empty body counts as not reachable.
    if (transfer.data.isEmpty()) {
        error_ = notReachableError();
        return;
    }
    receivedData_ = transfer.data;
    // Null when the body is not valid UTF-8, while receivedData_ keeps the bytes.
    responseString_ = strictUtf8(receivedData_);
}

bool KXHttpRequest::canConnectTo(const QString& host) {
    const std::optional<unsigned> flags = KXReachabilityProbe::shared().flags(host);
    // No answer, or no flags set, means unreachable.
    if (!flags || *flags == 0)
        return false;
    if ((*flags & KXReachabilityProbe::Reachable) &&
        !(*flags & KXReachabilityProbe::ConnectionRequired))
        return true;
    // Example: Reachable with ConnectionRequired is true only if TransientConnection is also set.
    return (*flags & KXReachabilityProbe::TransientConnection) != 0;
}
