// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/HTTPInterface.h"

#include "Platform/Foundation/Deployment.h"
#include "VuDOZAD/HTTPResultParser.h"
#include "VuDOZAD/KXHttpRequest.h"
#include "VuDOZAD/VoIPUtil.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcAccount, "dkvoip.account")

namespace {

// Sent as the "appid" pair by every command except sdkregorlogin and sdkgetusablebizdetail.
constexpr const char* kAppId = "5";
constexpr const char* kIsFwd = "0";
// getToken needs a reply of at least this many characters and keeps exactly this many.
constexpr int kTokenLength = 32;

constexpr const char* kCommandUrlKey = "account.commandURL";
constexpr const char* kTokenUrlKey = "account.tokenURL";
constexpr const char* kSigningKeyKey = "account.signingKey";
constexpr const char* kPasswordKeyKey = "account.passwordKey";

bool isHexKey(const QString& key) {
    // Exactly 32 hex digits of either case, anchored at both ends, so a leading space or a 33rd
    // digit fails.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return hex.match(key).hasMatch();
}

// A deployment key text, or null (with a warning naming the setting) when unusable.
QString keySetting(const char* name) {
    const QString key = platform::Deployment::shared().secret(QLatin1String(name));
    if (!isHexKey(key)) {
        // The warning names only the setting, never the key text.
        qCWarning(lcAccount) << "setting" << name << "is missing or not 32 hex characters";
        return {};
    }
    return key;
}

// Why an endpoint setting cannot be used, or null when it can: an http or https address with
// a host, and for the command base the "?" its query pairs follow.
QString endpointFault(const QString& url, bool commandBase) {
    if (url.isEmpty())
        return QStringLiteral("is missing");
    // StrictMode makes QUrl mark malformed text invalid rather than repair it. The scheme is
    // compared in lower case, so "HTTPS" passes.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https") || parsed.host().isEmpty())
        return QStringLiteral("is not an http or https address");
    // makeRequestURL appends "name=value&" straight after the base, so the command base must
    // already end where the query begins. The token URL is fetched as is and skips this check.
    if (commandBase && !url.endsWith(u'?'))
        return QStringLiteral("does not end in \"?\"");
    return {};
}

// An endpoint setting, or empty (with one warning naming the setting) when unusable.
QString urlSetting(const char* name) {
    const QString url = platform::Deployment::shared().string(QLatin1String(name));
    // Only the command base gets the "?" rule; the name is matched by its text against
    // kCommandUrlKey.
    const QString fault = endpointFault(url, qstrcmp(name, kCommandUrlKey) == 0);
    if (!fault.isNull()) {
        qCWarning(lcAccount).noquote() << "setting" << name << fault;
        return {};
    }
    return url;
}

// makeRequestURL reads these two keys back.
QVariantMap pair(const QString& name, const QString& value) {
    return {{QStringLiteral("Name"), name}, {QStringLiteral("Value"), value}};
}

// Uses isNull, not isEmpty: an empty but non-null text counts as given and is sent.
bool anyMissing(std::initializer_list<QString> values) {
    for (const QString& value : values)
        if (value.isNull())
            return true;
    return false;
}

// The outcome of one signed command: the reply text, or the code of a failed transfer.
struct Exchange {
    // Set only when the transfer failed; reply then stays null.
    std::optional<int> failure;
    QString reply;
};

// Signs and sends the pairs; nothing when a setting is unusable (nothing is sent then).
std::optional<Exchange> send(const QString& command, const QVariantList& pairs) {
    // Both settings are read again on every command, before any pair is built.
    const QString base = urlSetting(kCommandUrlKey);
    const QString key = keySetting(kSigningKeyKey);
    if (base.isEmpty() || key.isNull())
        return std::nullopt;
    // "cmd" always leads, so it is the first query pair and the first signing string.
    QVariantList all{pair(QStringLiteral("cmd"), command)};
    all.append(pairs);
    // Blocks this thread until the request ends with a reply, an error or neither.
    auto request = KXHttpRequest::requestWithString(HTTPInterface::makeRequestURL(base, all, key));
    request->startSynchronous();

    Exchange exchange;
    if (const auto& error = request->error()) {
        // A transfer that ended with neither a reply nor a platform error is a failure (-1),
        // never the shared error's own code.
        exchange.failure = *error == KXHttpRequest::notReachableError() ? -1 : error->code;
    } else {
        // Null when the reply was not UTF-8 or was dropped for size; the parsers treat a null text
        // as unreadable.
        exchange.reply = request->responseString();
    }
    return exchange;
}

int intCommand(const QString& command, const QVariantList& pairs) {
    const auto exchange = send(command, pairs);
    // Example: no usable setting gives -1; a transfer error with code 5 gives 5; a reply whose
    // first result element reads 1 gives 1.
    const int code = !exchange           ? -1
                     : exchange->failure ? *exchange->failure
                                         : HTTPResultParser::parseResponse(exchange->reply);
    qCInfo(lcAccount) << "command" << command << "result" << code;
    return code;
}

// A command answered by a reply model; a failed transfer gives a model with only its code.
template <class Model>
std::optional<Model> modelCommand(const QString& command, const QVariantList& pairs,
                                  std::optional<Model> (*parse)(const QString&)) {
    const auto exchange = send(command, pairs);
    if (!exchange)
        return std::nullopt;
    // parse may still give nothing for an unreadable reply or one without a result, and that case
    // is logged as -1.
    std::optional<Model> model;
    if (exchange->failure) {
        // Only the code is set; every other field keeps its default.
        model.emplace();
        model->setResultCode(*exchange->failure);
    } else {
        model = parse(exchange->reply);
    }
    qCInfo(lcAccount) << "command" << command << "result" << (model ? model->resultCode() : -1);
    return model;
}

// Decimal text: 3 becomes "3".
QString typeText(int type) {
    return QString::number(type);
}

} // namespace

int HTTPInterface::getRegisterCode(const QString& phone) {
    // Type 3 here and in checkRegisterCode; the "other" pair uses type 2.
    return getCode(3, phone);
}

int HTTPInterface::getOtherCode(const QString& phone) {
    return getCode(2, phone);
}

int HTTPInterface::getCode(int type, const QString& phone) {
    if (anyMissing({phone}))
        return -1;
    // Pair order is type, phone, appid; it fixes the query order after "cmd".
    return intCommand(QStringLiteral("sdkgetcode"), {pair(QStringLiteral("type"), typeText(type)),
                                                     pair(QStringLiteral("phone"), phone),
                                                     pair(QStringLiteral("appid"), kAppId)});
}

int HTTPInterface::checkRegisterCode(const QString& phone, const QString& code) {
    return checkCode(3, phone, code);
}

int HTTPInterface::checkOtherCode(const QString& phone, const QString& code) {
    return checkCode(2, phone, code);
}

int HTTPInterface::checkCode(int type, const QString& phone, const QString& code) {
    if (anyMissing({phone, code}))
        return -1;
    return intCommand(QStringLiteral("sdkcheckcode"),
                      {pair(QStringLiteral("type"), typeText(type)),
                       pair(QStringLiteral("phone"), phone), pair(QStringLiteral("code"), code),
                       pair(QStringLiteral("appid"), kAppId)});
}

std::optional<UserInfoResult>
HTTPInterface::registerAccount(const QString& phone, const QString& code, const QString& password) {
    // Both values come from the device and must be non-null like the arguments. The password is
    // checked only in the password step.
    const QString clientInfo = VoIPUtil::getClientInfo();
    const QString deviceId = VoIPUtil::getDevID();
    if (anyMissing({phone, code, clientInfo, deviceId}))
        return std::nullopt;
    // A failed transfer still yields a model carrying its code, which is not 1, so the password
    // step is skipped.
    auto info = modelCommand<UserInfoResult>(
        QStringLiteral("sdkregorlogin"),
        {pair(QStringLiteral("name"), phone), pair(QStringLiteral("code"), code),
         pair(QStringLiteral("isfwd"), kIsFwd), pair(QStringLiteral("osinfo"), clientInfo),
         pair(QStringLiteral("mac"), deviceId)},
        &HTTPResultParser::parseUserInfoResponse);
    // Both steps must succeed for 1: the password step's code replaces the register result.
    if (info && info->resultCode() == 1)
        info->setResultCode(resetPassword(phone, password));
    // Example: register 1, then password -1, leaves resultCode at -1, while the identity fields
    // read from the register reply stay set.
    return info;
}

int HTTPInterface::resetPassword(const QString& phone, const QString& newPassword) {
    if (anyMissing({phone, newPassword}))
        return -1;
    // Only the wrapped form is sent; a null result means no usable password key.
    const QString wrapped = des(newPassword);
    // The command's endpoint is checked before the token is fetched: a wrong one sends nothing.
    if (wrapped.isNull() || urlSetting(kCommandUrlKey).isEmpty())
        return -1;
    // A separate unsigned GET to the token URL.
    const QString token = getToken();
    if (token.isNull()) {
        qCInfo(lcAccount) << "command sdksetpwd not sent: no login token";
        return -1;
    }
    return intCommand(QStringLiteral("sdksetpwd"),
                      {pair(QStringLiteral("token"), token), pair(QStringLiteral("phone"), phone),
                       pair(QStringLiteral("newpwd"), wrapped),
                       pair(QStringLiteral("appid"), kAppId)});
}

std::optional<UserInfoResult> HTTPInterface::getUserInfo(const QString& account,
                                                         const QString& password) {
    if (anyMissing({account, password}))
        return std::nullopt;
    const QString wrapped = des(password);
    if (wrapped.isNull())
        return std::nullopt;
    // The prefix decides only the pair's name; the account text is sent unchanged.
    const QString accountName = account.startsWith(QLatin1String("95013"))
                                    ? QStringLiteral("number")
                                    : QStringLiteral("name");
    return modelCommand<UserInfoResult>(QStringLiteral("sdkgetuserinfo"),
                                        {pair(accountName, account),
                                         pair(QStringLiteral("password"), wrapped),
                                         pair(QStringLiteral("appid"), kAppId)},
                                        &HTTPResultParser::parseUserInfoResponse);
}

std::optional<PackageInfoResult> HTTPInterface::getPackageInfo(const QString& uid) {
    if (anyMissing({uid}))
        return std::nullopt;
    // Only the uid pair follows "cmd"; this command carries no appid.
    return modelCommand<PackageInfoResult>(QStringLiteral("sdkgetusablebizdetail"),
                                           {pair(QStringLiteral("uid"), uid)},
                                           &HTTPResultParser::parseWareInfoResponse);
}

QString HTTPInterface::urlEncode(const QString& text) {
    static const QByteArray kHex = "0123456789ABCDEF";
    QByteArray out;
    // Works on the UTF-8 bytes, so "é" becomes "%C3%A9".
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
            out.append(c);
        } else {
            // High nibble first, upper-case digits: a space, byte 0x20, becomes "%20".
            out.append('%').append(kHex[byte >> 4]).append(kHex[byte & 0x0f]);
        }
    }
    // The output is pure ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(out);
}

QString HTTPInterface::urlDecode(const QString& text) {
    // fromPercentEncoding leaves "+" as it is; invalid UTF-8 turns into replacement characters.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString HTTPInterface::des(const QString& password) {
    const QString key = keySetting(kPasswordKeyKey);
    if (key.isNull() || password.isNull())
        return {};
    // The MD5 hex is upper-cased before wrapping, so the wrapped input has only 0-9 and A-F.
    return VoIPUtil::des(key, VoIPUtil::md5(password).toUpper());
}

QString HTTPInterface::makeSign(const QStringList& signingStrings) {
    // XOR makes the signature independent of the strings' order, and two identical strings cancel
    // each other.
    QByteArray accumulator(16, '\0');
    for (const QString& text : signingStrings) {
        const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
        for (int i = 0; i < 16; ++i)
            accumulator[i] = char(accumulator[i] ^ digest[i]);
    }
    // 16 bytes give 32 lower-case hex digits, which urlEncode then passes unchanged.
    return QString::fromLatin1(accumulator.toHex());
}

QString HTTPInterface::makeRequestURL(const QString& base, const QVariantList& pairs,
                                      const QString& key) {
    QString url = base;
    QStringList signingStrings;
    for (const QVariant& item : pairs) {
        const QVariantMap entry = item.toMap();
        const QString name = entry.value(QStringLiteral("Name")).toString();
        const QString value = entry.value(QStringLiteral("Value")).toString();
        // The raw value is signed while the URL carries its encoded form. The key sits between
        // name and value and never appears in the URL.
        signingStrings.append(name + key + value);
        // Each pair ends in "&", so the signature always follows as the last pair.
        url += name + u'=' + urlEncode(value) + u'&';
    }
    return url + QStringLiteral("sign=") + urlEncode(makeSign(signingStrings));
}

QString HTTPInterface::getToken() {
    // Fetched as configured: no "?" is needed and no pairs or signature are added.
    const QString tokenUrl = urlSetting(kTokenUrlKey);
    if (tokenUrl.isEmpty())
        return {};
    auto request = KXHttpRequest::requestWithString(tokenUrl);
    request->startSynchronous();
    const QString& reply = request->responseString();
    // A reply that was not UTF-8 is null, and so too short here.
    if (request->error() || reply.size() < kTokenLength)
        return {};
    return reply.left(kTokenLength);
}
