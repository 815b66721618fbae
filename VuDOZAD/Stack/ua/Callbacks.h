// SPDX-License-Identifier: GPL-3.0-or-later
// The user agent's callbacks into the engine. Each is optional (empty = not set) and runs
// with the stack lock held, on the stack worker thread or synchronously on the thread that
// called the stack; a callback may call the stack API again but must never wait for the
// engine thread.
#pragma once

#include "VuDOZAD/Stack/sip/RedirectOp.h"

#include <QByteArray>
#include <functional>

namespace stack {

class SipMessage;
class Transport;
struct SipEvent;

enum class TransportState { Connected, Disconnected };

struct Callbacks {
    std::function<void(int callId, const SipEvent& event)> onCallState;
    std::function<void(int accId, int callId, const SipMessage& rxMessage)> onIncomingCall;
    std::function<void(int callId)> onCallMediaState;
    // After a REGISTER or un-REGISTER was sent, before onRegState.
    std::function<void(int accId, bool renew)> onRegStarted;
    std::function<void(int accId)> onRegState;
    // Registration notices ("register to server:..."), after onRegState.
    std::function<void(const QByteArray& text)> onRegSend;
    std::function<void(int accId, int statusCode)> onRegState2;
    // Never fires on this UDP-only stack.
    std::function<void(const Transport& transport, TransportState state, int status)>
        onTransportState;
    std::function<RedirectOp(int callId, const QByteArray& target, const SipEvent& event)>
        onCallRedirected;
};

} // namespace stack
