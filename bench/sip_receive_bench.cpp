// SPDX-License-Identifier: GPL-3.0-or-later
// The SIP receive path per datagram: bare libosip2 parse and free (the baseline) against our
// path for the same bytes scrambled: descramble, parse, dispatch (to the matching transaction
// for a response; a fresh INVITE, one never seen before, gets its Via marked with where it
// came from and goes to the endpoint's modules). Both sides copy each datagram into a receive
// buffer first and start it with their code out of the first-level instruction cache.
#include "VuDOZAD/Stack/sip/Endpoint.h"
#include "VuDOZAD/Stack/sip/Scramble.h"
#include "VuDOZAD/Stack/sip/StackLock.h"

#include "CodeCacheFlush.h"

#include <osipparser2/osip_parser.h>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace stack;

namespace {

const QByteArray kKey = "Bench#01";

QByteArray sdp() {
    QByteArray body = "v=0\r\no=- 3971 3971 IN IP4 127.0.0.2\r\ns=call\r\nc=IN IP4 127.0.0.2\r\n"
                      "t=0 0\r\nm=audio 40000 RTP/AVP 18 8 0 96\r\na=rtpmap:18 G729/8000\r\n"
                      "a=fmtp:18 annexb=no\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\n"
                      "a=rtpmap:96 telephone-event/8000\r\na=fmtp:96 0-15\r\na=ptime:20\r\n"
                      "a=sendrecv\r\na=X-nat:0\r\n";
    return body;
}

// A REGISTER 200 of about 430 bytes answering the pending REGISTER.
QByteArray register200() {
    return "SIP/2.0 200 OK\r\n"
           "Via: SIP/2.0/UDP "
           "127.0.0.1:5061;rport=5061;received=127.0.0.1;branch=z9hG4bKbenchreg\r\n"
           "From: <sip:13800000000@127.0.0.2>;tag=4d2a91c3\r\n"
           "To: <sip:13800000000@127.0.0.2>;tag=as6f0c2e1b\r\n"
           "Call-ID: 6e1f3b0a2c7d4e5f8a9b0c1d2e3f4a5b\r\n"
           "CSeq: 2 REGISTER\r\n"
           "Contact: <sip:13800000000@127.0.0.1:5061>;expires=20\r\n"
           "Expires: 20\r\n"
           "Date: Mon, 14 Dec 2026 12:00:00 GMT\r\n"
           "Server: registrar\r\n"
           "Allow: INVITE, ACK, BYE, CANCEL, OPTIONS, UPDATE\r\n"
           "Content-Length: 0\r\n\r\n";
}

// Fresh INVITEs: each of a pool this large has its own Call-ID, branch and tag, and the pool
// is larger than the caches hold, so no run meets bytes a cache kept from the one before.
constexpr int kFreshInvites = 2048;

// Eight hex digits that differ for every `n` and `salt`.
QByteArray idText(int n, uint32_t salt) {
    uint32_t x = uint32_t(n) * 2654435761u ^ salt;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return QByteArray::number(x, 16).rightJustified(8, '0');
}

// An incoming INVITE with SDP of about 900 bytes, the `n`th of a call's worth of fresh ones.
QByteArray invite(int n) {
    const QByteArray body = sdp();
    return "INVITE sip:13800000000@127.0.0.1:5061 SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.2:6061;rport;branch=z9hG4bK" +
           idText(n, 0x5bd1e995) + idText(n, 0x27d4eb2f) +
           "\r\n"
           "Max-Forwards: 70\r\n"
           "From: \"075512345678\" <sip:075512345678@127.0.0.2:6061>;tag=as" +
           idText(n, 0x165667b1) +
           "\r\n"
           "To: <sip:13800000000@127.0.0.1:5061>\r\n"
           "Contact: <sip:075512345678@127.0.0.2:6061>\r\n"
           "Call-ID: " +
           idText(n, 0x9e3779b9) + idText(n, 0x85ebca6b) + idText(n, 0xc2b2ae35) +
           idText(n, 0x7f4a7c15) +
           "@127.0.0.2\r\n"
           "CSeq: 102 INVITE\r\n"
           "User-Agent: switch\r\n"
           "Date: Mon, 14 Dec 2026 12:00:00 GMT\r\n"
           "Allow: INVITE, ACK, CANCEL, OPTIONS, BYE, REFER, SUBSCRIBE, NOTIFY, INFO\r\n"
           "Supported: replaces, timer\r\n"
           "Content-Type: application/sdp\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

class NullTransport : public Transport {
public:
    // Kept, not built per call, as the UDP transport keeps the address it publishes.
    HostPort localAddress() const override { return local_; }

protected:
    int sendDatagram(const char*, int, const HostPort&) override { return 0; }

private:
    const HostPort local_{"127.0.0.1", 5061};
};

// The datagrams a bench takes in turn.
using Datagrams = std::vector<QByteArray>;

Datagrams freshInvites() {
    Datagrams invites;
    for (int n = 0; n < kFreshInvites; ++n)
        invites.push_back(invite(n));
    return invites;
}

// Times `receive(n)` for the datagrams in turn, each started with the code out of the first-level
// instruction cache as a datagram finds it in a receiver (the flush itself is not timed): in a
// tight loop a bare parse keeps its code cached as no receiver ever does, our longer path
// cannot, and the loop would measure that rather than the work.
template <typename Receive>
void timeEachColdStarted(benchmark::State& state, std::size_t count, const Receive& receive) {
    std::size_t next = 0;
    for (auto _ : state) {
        flushCodeCache();
        const auto start = std::chrono::steady_clock::now();
        receive(next);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        next = next + 1 == count ? 0 : next + 1;
    }
}

void bareParse(benchmark::State& state, const Datagrams& datagrams) {
    initializeSipParser();
    QByteArray buffer(qsizetype(Transport::kMaxDatagram), '\0');
    timeEachColdStarted(state, datagrams.size(), [&](std::size_t n) {
        const QByteArray& bytes = datagrams[n];
        // Into the receive buffer, as the socket read does for any receiver.
        memcpy(buffer.data(), bytes.constData(), size_t(bytes.size()));
        osip_message_t* message = nullptr;
        osip_message_init(&message);
        benchmark::DoNotOptimize(
            osip_message_parse(message, buffer.constData(), size_t(bytes.size())));
        osip_message_free(message);
    });
    state.SetLabel(std::to_string(datagrams.front().size()) + " bytes");
}

// Our receive path: a response with the pending transaction it matches, or fresh requests.
void receivePath(benchmark::State& state, const Datagrams& plain, bool response) {
    installScrambleKey(kKey);
    sockaddr_in source{};
    HostPort{"127.0.0.2", 6061}.toSockAddr(source);
    SteadyClock clock;
    StackLock lock;
    Endpoint endpoint(clock);
    auto owned = std::make_unique<NullTransport>();
    NullTransport* transport = owned.get();
    endpoint.setTransport(std::move(owned));
    if (response) {
        auto pending = SipMessage::createRequest("REGISTER", "sip:127.0.0.2:6061");
        pending->pushVia("SIP/2.0/UDP 127.0.0.1:5061;rport;branch=z9hG4bKbenchreg");
        pending->addHeader("From", "<sip:13800000000@127.0.0.2>;tag=4d2a91c3");
        pending->addHeader("To", "<sip:13800000000@127.0.0.2>");
        pending->addHeader("Call-ID", "6e1f3b0a2c7d4e5f8a9b0c1d2e3f4a5b");
        pending->setCSeq(2, "REGISTER");
        endpoint.sendRequest(std::move(pending), [](ClientTransaction&, const SipMessage&) {});
    }
    Datagrams wire = plain;
    for (QByteArray& datagram : wire)
        rc4_crypt2(datagram.data(), int(datagram.size()));
    QByteArray buffer(qsizetype(Transport::kMaxDatagram), '\0');
    timeEachColdStarted(state, wire.size(), [&](std::size_t n) {
        const QByteArray& datagram = wire[n];
        // As the socket read does.
        memcpy(buffer.data(), datagram.constData(), size_t(datagram.size()));
        transport->deliver(buffer.data(), int(datagram.size()), source);
    });
    state.SetLabel(std::to_string(plain.front().size()) + " bytes");
    clearScrambleKey();
}

void BM_Register200_Baseline(benchmark::State& state) {
    bareParse(state, {register200()});
}
void BM_Register200(benchmark::State& state) {
    receivePath(state, {register200()}, true);
}
void BM_FreshInvite_Baseline(benchmark::State& state) {
    bareParse(state, freshInvites());
}
void BM_FreshInvite(benchmark::State& state) {
    receivePath(state, freshInvites(), false);
}

// Each side several times, so the ratio compares the fastest runs of both on a busy machine.
constexpr int kRepetitions = 7;

} // namespace

BENCHMARK(BM_Register200_Baseline)->Repetitions(kRepetitions)->UseManualTime();
BENCHMARK(BM_Register200)->Repetitions(kRepetitions)->UseManualTime();
BENCHMARK(BM_FreshInvite_Baseline)->Repetitions(kRepetitions)->UseManualTime();
BENCHMARK(BM_FreshInvite)->Repetitions(kRepetitions)->UseManualTime();
