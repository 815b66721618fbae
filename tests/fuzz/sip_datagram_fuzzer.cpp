// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the SIP receive path: one datagram as it arrives on the socket goes through
// the size rules, the descrambling, the parser and the dispatch into an endpoint with the
// OPTIONS responder loaded and a pending INVITE and REGISTER (so responses match them).
#include "VuDOZAD/Stack/sip/OptionsResponder.h"
#include "VuDOZAD/Stack/sip/Scramble.h"

#include "support/EndpointHarness.h"
#include "support/SipTestRequests.h"

#include <cstddef>
#include <cstdint>

namespace {

// The branches the corpus's responses name.
const QByteArray kBranches[] = {"z9hG4bKfuzzinvite", "z9hG4bKfuzzregister"};

std::unique_ptr<stack::SipMessage> pendingRequest(const QByteArray& method,
                                                  const QByteArray& branch) {
    return makeTestRequest(method, "sip:6061@127.0.0.2:6061",
                           "SIP/2.0/UDP 127.0.0.1:5061;rport;branch=" + branch);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // What the socket read would do: larger datagrams never reach the parser.
    if (size > size_t(stack::Transport::kMaxDatagram))
        return 0;
    static const bool keyInstalled = stack::installScrambleKey("Tk7#pQ2z") == 0;
    (void)keyInstalled;

    EndpointHarness harness;
    stack::OptionsResponder responder(harness.endpoint, {});
    harness.endpoint.capabilities().add(stack::Capabilities::Allow, {"INVITE", "ACK", "BYE"});
    harness.endpoint.setLocalSdpProvider([] { return QByteArray("v=0\r\n"); });
    harness.endpoint.sendRequest(pendingRequest("INVITE", kBranches[0]), {});
    harness.endpoint.sendRequest(pendingRequest("REGISTER", kBranches[1]), {});

    harness.transport->receive(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                               stack::HostPort{"127.0.0.2", 6061});
    harness.advance(64 * 500); // every timer the datagram started runs out
    return 0;
}
