// SPDX-License-Identifier: GPL-3.0-or-later
// SDP offer/answer for one call (RFC 3264): as offerer it takes the answer's first codec it
// offered; as answerer it keeps the offer's order of the codecs both sides have. It keeps the
// active local and remote descriptions of the last completed exchange. Stack thread.
//
// Failures: InvalidOperation in the wrong state; NotFound when the offer has no audio (the
// call layer answers 400 "Missing media in SDP"); SdpNegotiationFailed for no common codec or
// an IPv6-only stream (488, or 415 before the call is confirmed).
#pragma once

#include "VuDOZAD/Stack/media/SdpSession.h"

#include <optional>

namespace stack {

class SdpNegotiator {
public:
    enum class State { Null, LocalOffer, RemoteOffer, WaitNego, Done };

    State state() const { return state_; }

    // We offer: Null or Done -> LocalOffer.
    int sendLocalOffer(const SdpSession& offer);
    // Their answer to it: LocalOffer -> WaitNego.
    int receiveRemoteAnswer(const SdpSession& answer);
    // They offer; `local` holds everything we can do: Null or Done -> RemoteOffer.
    int receiveRemoteOffer(const SdpSession& local, const SdpSession& offer);
    // RemoteOffer or WaitNego -> Done. On failure the previous exchange stays active.
    int negotiate();
    // Withdraws a pending offer (the request failed): back to Done, or Null.
    void cancelOffer();

    // The last completed exchange; null before the first. After answering, activeLocal() is
    // the answer to send.
    const SdpSession* activeLocal() const { return activeLocal_ ? &*activeLocal_ : nullptr; }
    const SdpSession* activeRemote() const { return activeRemote_ ? &*activeRemote_ : nullptr; }

private:
    int answerOffer();
    int acceptAnswer();

    State state_ = State::Null;
    SdpSession local_;  // our offer, or our capabilities when answering
    SdpSession remote_; // their answer or offer
    std::optional<SdpSession> activeLocal_;
    std::optional<SdpSession> activeRemote_;
};

} // namespace stack
