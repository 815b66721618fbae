// SPDX-License-Identifier: GPL-3.0-or-later
// What UserAgent::callInfo() tells about a call. Value type.
#pragma once

#include "VuDOZAD/Stack/media/CallMedia.h"
#include "VuDOZAD/Stack/sip/InviteSession.h"

#include <QByteArray>

namespace stack {

struct CallInfo {
    static constexpr int kMaxRemoteInfo = 128;

    int id = -1;
    enum class Role { Uac, Uas } role = Role::Uac;
    int accId = -1;
    QByteArray localInfo, localContact;
    QByteArray remoteInfo; // the remote party's From/To text, at most 128 bytes
    QByteArray remoteContact;
    QByteArray callId;
    InvState state = InvState::Null;
    QByteArray stateText;
    int lastStatus = 0;
    QByteArray lastStatusText;
    QByteArray releaseReason; // left empty by the stack; the engine fills it
    CallMediaStatus mediaStatus = CallMediaStatus::None;
    MediaDirection mediaDir = MediaDirection::Inactive;
    int confSlot = -1;
    qint64 connectDurationMs = 0;
    qint64 totalDurationMs = 0;
};

} // namespace stack
