// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/HTTPRequest/HTTPRequest.h"

#include "DKNetLibrary/Network/NetController.h"
#include "DKNetLibrary/Network/NetState.h"
#include "DKVoip/Libs/ZLHMAC_SHA1/ZLHMAC_SHA1.h"
#include "DKVoip/Public/Extra/DictionaryExtra.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Toast.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QUrl>

Q_LOGGING_CATEGORY(lcReward, "dkvoip.reward")

namespace {

const QString kRewardPath = QStringLiteral("/qe-beacon/voip/presentCharge.do");
const QString kLoginChannel = QStringLiteral("ios_login");

// Percent-encodes the UTF-8 bytes of everything but unreserved characters, so "&" or "=" in a
// value cannot split the form.
QString formValue(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// "resultCode" present and reading as the integer 0: a number 0 or a text of digits equal to 0.
bool acceptedCode(const QVariantMap& reply) {
    const QString code = DictionaryExtra::getStringByKey(reply, QStringLiteral("resultCode"));
    if (code.isEmpty())
        return false;
    for (const QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // All digits and all zeros: "0" and "000" pass, "10" and "-0" do not.
    return code.count(QLatin1Char('0')) == code.size();
}

} // namespace

HTTPRequest::HTTPRequest(QString channelCode, RandomSource random)
    : channelCode_(std::move(channelCode)), random_(std::move(random)) {
    // An empty source falls back to the system generator, so only a caller that passes one
    // controls the nonce.
    if (!random_)
        random_ = [] { return QRandomGenerator::system()->generate(); };
}

QString HTTPRequest::channelKey() const {
    const QVariantMap keys =
        platform::Deployment::shared().value(QStringLiteral("HTTPRequest.ZLChannelURL")).toMap();
    // Keys are looked up by the exact channel code; a value that is not text, or is empty, counts
    // as no key.
    const QVariant key = keys.value(channelCode_);
    if (key.typeId() != QMetaType::QString || key.toString().isEmpty()) {
        qCWarning(lcReward).noquote()
            << "no key for the reward channel" << channelCode_ << "in HTTPRequest.ZLChannelURL";
        return {};
    }
    return key.toString();
}

QString HTTPRequest::getHmacSha1(const QString& message) const {
    const QString key = channelKey();
    // No key gives null, which getBodyStr and sendRequest read as "do not send".
    if (key.isNull())
        return {};
    // In a form body a literal "+" decodes as a space, so it is written already encoded; the rest
    // of the Base64 text is left as it is.
    return ZLHMAC_SHA1::hmacSha1(key, message).replace(QLatin1Char('+'), QStringLiteral("%2B"));
}

QString HTTPRequest::getBodyStr() const {
    const QString timestamp = QString::number(platform::Clock::shared().nowMs());
    // random % 89999 is 0 to 89998, so the nonce runs from 10000 to 99998 and always has five
    // digits.
    const int nonce = 10000 + int(random_() % 89999u);
    // The signed message is the timestamp digits followed directly by the nonce: timestamp "1000"
    // with nonce 12345 signs "100012345".
    const QString signature = getHmacSha1(timestamp + QString::number(nonce));
    if (signature.isNull())
        return {};
    return QStringLiteral("phoneNumber=%1&channelCode=%2&timestamp=%3&nonce=%4&signature=%5")
        .arg(formValue(UConfig::getPNumber()), formValue(channelCode_), timestamp,
             QString::number(nonce), signature);
}

void HTTPRequest::sendRequest() {
    // weak_from_this only locks when a shared_ptr owns the object; that strong reference is handed
    // to the queue, so the object lives on after this call until its reply.
    const std::shared_ptr<HTTPRequest> self = weak_from_this().lock();
    if (!self) {
        qCWarning(lcReward) << "a reward request must be made with std::make_shared";
        return;
    }
    QString body;
    // With a stored number the body must be signed; without one the key is still checked so a
    // keyless channel is never sent, and the request goes with a null body.
    if (!UConfig::getPNumber().isNull()) {
        body = getBodyStr();
        if (body.isNull())
            return; // no key: nothing can be signed, nothing is claimed
    } else if (channelKey().isNull()) {
        return;
    }
    const QString base =
        platform::Deployment::shared().string(QStringLiteral("HTTPRequest.rewardBase"));
    qCInfo(lcReward).noquote() << "reward request for" << channelCode_
                               << (body.isEmpty() ? "without a stored number" : "");
    // Sent under kConnectID with a form content type; the reply comes back through
    // callBackWithConnectID on this same object.
    NetController::shareNetController().sendRequestWithID(
        kConnectID, base + kRewardPath, body,
        {{QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")}},
        true, 1, CallBackDelegate::owned(self), false, nullptr);
}

void HTTPRequest::callBackWithConnectID(int connectID, const QVariant& data, int netState) {
    Q_UNUSED(connectID); // one object per request: the ID tells nothing more
    // Anything but a successful state with a dictionary reply is logged and dropped, with no
    // notification.
    if (netState != NetStateSuccess || data.typeId() != QMetaType::QVariantMap) {
        qCInfo(lcReward).noquote()
            << "reward reply for" << channelCode_ << "not accepted, state" << netState;
        return;
    }
    const QVariantMap reply = data.toMap();
    if (!acceptedCode(reply)) {
        qCInfo(lcReward).noquote() << "reward request for" << channelCode_ << "refused";
        return;
    }
    const QVariant message = reply.value(QStringLiteral("resultMessage"));
    const bool hasMessage = message.typeId() == QMetaType::QVariantMap;
    // The pay state is saved only when resultMessage is a dictionary.
    if (hasMessage)
        UConfig::setSavePayState(message.toMap());
    const QString status =
        DictionaryExtra::getStringByKey(reply, QStringLiteral("resultMessage/status"));
    platform::NotificationCenter& center = platform::NotificationCenter::shared();
    // A status that is not a number reads as 0, so only status 1 gives the login notification or
    // the toast.
    if (status.toInt() == 1) {
        if (channelCode_ == kLoginChannel)
            center.post(QStringLiteral("firstTimeLogin"));
        else
            ui::Toast::show(QStringLiteral("赠送成功，稍候为您充值"), ui::Toast::Position::Bottom);
    }
    // Posted for every accepted reply, carrying resultMessage when it is a dictionary and null
    // otherwise.
    center.post(QStringLiteral("PhoneRateNofication"), hasMessage ? message : QVariant());
}
