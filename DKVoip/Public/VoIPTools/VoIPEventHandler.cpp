// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/VoIPTools/VoIPEventHandler.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/VoIPEngine.h"

namespace {

// Keys of each notification's userInfo map.
const QString kEvent = QStringLiteral("KVoIPEvent");
const QString kEventInfo = QStringLiteral("KVoIPEventInfo");

// A null info leaves KVoIPEventInfo out, so receivers find only the code: onCallIn with a null
// number posts KVoIPEvent 4 alone.
void post(int code, const QVariant& info = {}) {
    QVariantMap userInfo{{kEvent, code}};
    if (!info.isNull())
        userInfo.insert(kEventInfo, info);
    VoIPEventHandler::postVoIPNotification(userInfo);
}

} // namespace

// Registering here makes the shared instance the engine's delegate as soon as it is first used.
VoIPEventHandler::VoIPEventHandler() {
    VoIPEngine::shared().setVoipDelegate(this);
}

VoIPEventHandler& VoIPEventHandler::sharedInstance() {
    // The function-local instance is made once under the runtime's lock.
    return platform::sharedOr<VoIPEventHandler, VoIPEventHandler>();
}

void VoIPEventHandler::onLoginOK() {
    post(0);
}

void VoIPEventHandler::onLoginError(int status) {
    post(1, status);
}

void VoIPEventHandler::onKicked() {
    post(2);
}

void VoIPEventHandler::onCallEnd(int reason) {
    post(3, reason);
}

void VoIPEventHandler::onCallIn(const QString& number) {
    post(4, number.isNull() ? QVariant() : QVariant(number));
}

void VoIPEventHandler::onCallOK() {
    post(5);
}

void VoIPEventHandler::onCallRing() {
    post(6);
}

// The notification carries no sender object; everything a receiver needs is in userInfo.
void VoIPEventHandler::postVoIPNotification(const QVariantMap& userInfo) {
    platform::NotificationCenter::shared().postNotificationOnMainThreadWithName(
        QStringLiteral("VoIPEventNotification"), QVariant(), userInfo);
}
