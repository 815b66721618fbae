// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/AuthClient.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"

#include "support/SipTestRequests.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace stack;

namespace {

// The one destination the client is allowed to answer challenges for.
const HostPort kRegistrar{"127.0.0.2", 6061};
// The engine gives the upper-case MD5 hex of the user's password as the digest password.
const QByteArray kDigestPassword =
    QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex().toUpper();

// The extra headers let the tests check that a retry keeps everything the first request carried.
std::unique_ptr<SipMessage> registerRequest() {
    auto request = makeTestRequest("REGISTER", "sip:127.0.0.2:6061",
                                   "SIP/2.0/UDP 127.0.0.1:5061;rport;branch=z9hG4bKfirst");
    request->addHeader("QUser-Agent", "100*Dialer");
    request->addHeader("QBackground", "1");
    return request;
}

// Builds a 401 or 407 response carrying a Digest challenge in the header that matches its code.
std::unique_ptr<SipMessage> challenge(const SipMessage& request, int code,
                                      const QByteArray& params) {
    auto response = SipMessage::createResponse(request, code);
    response->addHeader(code == 401 ? "WWW-Authenticate" : "Proxy-Authenticate",
                        "Digest " + params);
    return response;
}

// Lower-case hex, the form a digest response takes.
QByteArray md5(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// One credential for any realm (*), and a fixed cnonce so the expected response can be computed
// here.
AuthClient client() {
    AuthClient auth;
    auth.setCredentials({Credential{"*", "Digest", "100", kDigestPassword}});
    auth.setAllowedDestinations({kRegistrar});
    auth.setCnonceSource([] { return QByteArray("0a4f113b"); });
    return auth;
}

} // namespace

TEST(AuthClient, AnswersWithAndWithoutQop) {
    const struct {
        int code;
        QByteArray params;
        bool qop;
    } cases[] = {
        {401, "realm=\"vendor\", nonce=\"abc\", qop=\"auth,auth-int\", opaque=\"op\"", true},
        {401, "realm=\"vendor\", nonce=\"abc\", algorithm=MD5", false},
        {407, "realm=\"proxy\", nonce=\"xyz\", qop=\"auth\"", true},
    };
    for (const auto& c : cases) {
        AuthClient auth = client();
        const auto request = registerRequest();
        std::unique_ptr<SipMessage> retry;
        ASSERT_EQ(auth.answerChallenge(*request, *challenge(*request, c.code, c.params), kRegistrar,
                                       retry),
                  Status::Success)
            << c.params.constData();
        const QByteArray name = c.code == 401 ? "Authorization" : "Proxy-Authorization";
        const QByteArray line = retry->header(name);
        const QByteArray realm = c.code == 401 ? "vendor" : "proxy";
        const QByteArray nonce = c.code == 401 ? "abc" : "xyz";
        // HA1 = MD5(user:realm:password), and the password here is itself the upper-case hex shown
        // above.
        const QByteArray ha1 = md5("100:" + realm + ":" + kDigestPassword);
        // HA2 = MD5(method:uri), with the request URI as sent.
        const QByteArray ha2 = md5("REGISTER:sip:127.0.0.2:6061");
        // With qop: MD5(HA1:nonce:nc:cnonce:qop:HA2), nc 00000001 on a first answer. Without qop:
        // MD5(HA1:nonce:HA2). The first case offers "auth,auth-int" and still expects auth.
        const QByteArray expected = c.qop
                                        ? md5(ha1 + ":" + nonce + ":00000001:0a4f113b:auth:" + ha2)
                                        : md5(ha1 + ":" + nonce + ":" + ha2);
        EXPECT_TRUE(line.contains("response=\"" + expected + "\"")) << line.constData();
        EXPECT_TRUE(line.contains("uri=\"sip:127.0.0.2:6061\""));
        EXPECT_TRUE(line.contains("username=\"100\""));
        EXPECT_TRUE(line.contains("algorithm=MD5"));
        // qop and nc appear only when the challenge offered qop.
        EXPECT_EQ(line.contains("qop=auth, nc=00000001"), c.qop) << line.constData();
        // The same request again: its headers kept, CSeq + 1, the Via left to the endpoint.
        EXPECT_EQ(retry->cseq(), 2);
        EXPECT_EQ(retry->viaCount(), 0);
        EXPECT_EQ(retry->header("QUser-Agent"), "100*Dialer");
        EXPECT_EQ(retry->header("QBackground"), "1");
        EXPECT_EQ(retry->callId(), "call-REGISTER");
        EXPECT_EQ(retry->method(), "REGISTER");
    }
}

TEST(AuthClient, GivesUpOnRejectionStaleCountAndForeignDestination) {
    AuthClient auth = client();
    std::unique_ptr<SipMessage> retry;
    const auto first = registerRequest();
    const QByteArray params = "realm=\"vendor\", nonce=\"n1\", qop=\"auth\"";
    // A challenge from a destination outside the allowed list is not answered, and retry stays
    // null.
    EXPECT_EQ(
        auth.answerChallenge(*first, *challenge(*first, 401, params), {"127.0.0.3", 6061}, retry),
        Status::NoCredential)
        << "not an allowed destination";
    EXPECT_FALSE(retry);

    // The first answer to nonce n1 succeeds and becomes the request that is challenged next.
    ASSERT_EQ(auth.answerChallenge(*first, *challenge(*first, 401, params), kRegistrar, retry), 0);
    const auto answered = std::move(retry);
    // The same nonce again without stale=true means the answer was refused.
    EXPECT_EQ(
        auth.answerChallenge(*answered, *challenge(*answered, 401, params), kRegistrar, retry),
        Status::FailedCredential)
        << "the same nonce, not stale: our answer was wrong";

    // Stale or changed nonces are retried three times.
    std::unique_ptr<SipMessage> current = answered->clone();
    // n2 and n4 are changed nonces, and the n3 round sends n1 again marked stale. Each counts as
    // one retry, three in all.
    const QByteArray nonces[] = {"n2", "n3", "n4"};
    for (const QByteArray& nonce : nonces) {
        const bool stale = nonce == "n3";
        ASSERT_EQ(
            auth.answerChallenge(*current,
                                 *challenge(*current, 401,
                                            "realm=\"vendor\", nonce=\"" + (stale ? "n1" : nonce) +
                                                "\"" + (stale ? ", stale=true" : "")),
                                 kRegistrar, retry),
            0)
            << nonce.constData();
        current = std::move(retry);
    }
    // A fourth retry on the same chain exceeds the limit and gives AuthStaleCount.
    EXPECT_EQ(auth.answerChallenge(*current, *challenge(*current, 401, "realm=\"v\", nonce=\"n5\""),
                                   kRegistrar, retry),
              Status::AuthStaleCount);

    // A new request carries no answer unless it asks for one from memory.
    const auto refresh = registerRequest();
    EXPECT_FALSE(refresh->hasHeader("Authorization"));
    // A new request starts its own count, so it is answered despite the limit just reached.
    EXPECT_EQ(auth.answerChallenge(*refresh, *challenge(*refresh, 401, params), kRegistrar, retry),
              0);

    // Without credentials no challenge can be answered, even from an allowed destination.
    AuthClient noCredential;
    noCredential.setAllowedDestinations({kRegistrar});
    EXPECT_EQ(noCredential.answerChallenge(*refresh, *challenge(*refresh, 401, params), kRegistrar,
                                           retry),
              Status::NoCredential);
}

// A later request (a refresh) carries the last answered challenge up front with the next nonce
// count; a challenge to it starts afresh, so nonces that go stale at every refresh never add
// up to the stale-retry limit.
TEST(AuthClient, AnswersALaterRequestFromMemoryWithTheNextNonceCount) {
    AuthClient auth = client();
    const auto first = registerRequest();
    // Nothing has been answered yet, so there is nothing to put on a request up front.
    EXPECT_FALSE(auth.answerFromMemory(*registerRequest(), kRegistrar)) << "nothing answered yet";
    std::unique_ptr<SipMessage> retry;
    ASSERT_EQ(auth.answerChallenge(
                  *first, *challenge(*first, 401, "realm=\"vendor\", nonce=\"n1\", qop=\"auth\""),
                  kRegistrar, retry),
              0);

    const QByteArray ha1 = md5("100:vendor:" + kDigestPassword);
    const QByteArray ha2 = md5("REGISTER:sip:127.0.0.2:6061");
    const QByteArray nonces[] = {"n2", "n3", "n4", "n5", "n6"};
    QByteArray nonce = "n1";
    for (int refresh = 0; refresh < 5; ++refresh) {
        SCOPED_TRACE(refresh);
        auto later = registerRequest();
        // A destination outside the list gets no answer from memory, and the request is left
        // without an Authorization header.
        EXPECT_FALSE(auth.answerFromMemory(*later, {"127.0.0.3", 6061})) << "a foreign place";
        EXPECT_FALSE(later->hasHeader("Authorization"));
        ASSERT_TRUE(auth.answerFromMemory(*later, kRegistrar));
        const QByteArray line = later->header("Authorization");
        // The nonce sent up front is the one answered last: n1 in the first round, then the one
        // from the previous round's stale challenge.
        EXPECT_TRUE(line.contains("nonce=\"" + nonce + "\", ")) << line.constData();
        EXPECT_TRUE(line.contains("qop=auth, nc=00000002")) << line.constData();
        EXPECT_TRUE(line.contains("response=\"" +
                                  md5(ha1 + ":" + nonce + ":00000002:0a4f113b:auth:" + ha2) + "\""))
            << line.constData();
        // The registrar no longer takes the nonce: answered anew, and remembered.
        nonce = nonces[refresh];
        ASSERT_EQ(auth.answerChallenge(*later,
                                       *challenge(*later, 401,
                                                  "realm=\"vendor\", nonce=\"" + nonce +
                                                      "\", qop=\"auth\", stale=true"),
                                       kRegistrar, retry),
                  0);
        // A new nonce restarts the nonce count at 1, so the next refresh sends 00000002 again.
        EXPECT_TRUE(retry->header("Authorization").contains("nc=00000001"));
    }

    // A rejected answer leaves nothing to send up front; nor do new credentials.
    const auto answered = std::move(retry);
    // The same nonce without stale rejects the remembered answer, and that clears it.
    EXPECT_EQ(auth.answerChallenge(
                  *answered,
                  *challenge(*answered, 401, "realm=\"vendor\", nonce=\"" + nonce + "\""),
                  kRegistrar, retry),
              Status::FailedCredential);
    EXPECT_FALSE(auth.answerFromMemory(*registerRequest(), kRegistrar));
    // Answering n9 (no qop) refills the memory, so the cleared state after the next line is due to
    // the new credentials alone.
    ASSERT_EQ(auth.answerChallenge(*first,
                                   *challenge(*first, 401, "realm=\"vendor\", nonce=\"n9\""),
                                   kRegistrar, retry),
              0);
    // Replacing the credentials drops the remembered answer, even though the user is the same.
    auth.setCredentials({Credential{"*", "Digest", "100", "other"}});
    EXPECT_FALSE(auth.answerFromMemory(*registerRequest(), kRegistrar));
}
