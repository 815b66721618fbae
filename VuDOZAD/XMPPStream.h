// SPDX-License-Identifier: GPL-3.0-or-later
// The XMPP library's context and the session's connection: connecting with the TLS policy,
// the library's log (SASL payloads stripped), and how each connection ends. XMPP thread only.
//
// An authentication refusal shows in the library only as a disconnect before any connect
// event; it is told apart from a drop by the library's "Cannot authenticate with known
// methods" error or a received SASL <failure/>, both seen by the log handler.
//
// A login started without mandatory TLS (the probe saw no STARTTLS) is held to the probe's
// answer: when its own first features offer nothing but PLAIN's kind without TLS, its socket
// is cut before the library can answer them, so no credentials leave, and the end is
// PlainOnly. Behind that check, the library holds a stand-in password until the stream is
// encrypted or its SCRAM <auth/> has been sent, and again after a SASL failure: a PLAIN
// <auth/> it sends unencrypted, if any, carries no credential.
#pragma once

#include "VuDOZAD/XMPPConfig.h"
#include "VuDOZAD/XMPPFeatureProbe.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <strophe.h>
#include <vector>

class XMPPStream {
public:
    enum class State { Disconnected, Connecting, Connected, Closing };
    enum class End { Requested, AuthRefused, Conflict, PlainOnly, Dropped };
    struct Events {
        std::function<void()> authenticated;
        std::function<void(End)> ended;
    };
    // Test-only: every stanza as the library sends (`sent`) or receives it.
    using WireObserver = std::function<void(bool sent, const QString& data)>;

    XMPPStream(const XMPPConfig& config, Events events);
    ~XMPPStream(); // closes the connection, releases it and the context; reports nothing
    XMPPStream(const XMPPStream&) = delete;
    XMPPStream& operator=(const XMPPStream&) = delete;

    // Starts connecting as `jid`; false when the start failed (nothing is reported then).
    bool connect(const QString& jid, const QString& password);
    void disconnect();                // the end is reported as Requested
    bool send(const QString& stanza); // dropped (false) unless authenticated
    // A new login: failures logged once per login are logged again.
    void forgetLoggedFailures();

    State state() const { return state_; }
    QString jid() const { return jid_; }
    QString password() const { return password_; }
    xmpp_conn_t* conn() const { return conn_; } // the current try's; null before the first
    xmpp_ctx_t* context() const { return context_; }

    // One turn of the library's event loop; false (and no turn) when nothing is open, so the
    // caller may sleep until it starts something. While connected the turn first waits for the
    // socket, `wakeFd` or `maxWaitMs` (-1: no limit), which must cover the timers the caller
    // added to the library (the library adds none of its own then); while connecting or closing
    // the library runs its own timers and the turn waits at most about 10 ms.
    bool pollOnce(int wakeFd, int maxWaitMs);
    void setWireObserver(WireObserver observer) { observer_ = std::move(observer); }

private:
    static void onLog(void* userdata, xmpp_log_level_t level, const char* area, const char* msg);
    static void onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int error,
                             xmpp_stream_error_t* streamError, void* userdata);
    static int onCertificateFailure(const xmpp_tlscert_t* cert, const char* errorMessage);
    static int onSocket(xmpp_conn_t* conn, void* socket);
    void checkFirstFeatures(const QString& features);
    void withholdSecret(); // a stand-in password for the library's connection
    void releaseSecret();  // the real password, once it can only leave as SCRAM or under TLS
    bool startClient(long flags);
    void onProbeResult(XMPPFeatureProbe::Result result);
    void end(End end);
    void retire(xmpp_conn_t* conn); // released outside the library's loop
    void releaseRetired();
    void waitForSocket(int wakeFd, int maxWaitMs);

    const XMPPConfig config_;
    Events events_;
    xmpp_log_t log_;
    xmpp_ctx_t* context_ = nullptr;
    xmpp_conn_t* conn_ = nullptr;
    std::vector<xmpp_conn_t*> retired_;
    std::unique_ptr<XMPPFeatureProbe> probe_;
    std::unique_ptr<XMPPFeatureProbe> finishedProbe_; // released outside the library's loop
    State state_ = State::Disconnected;
    QString jid_;
    QString password_;
    bool requested_ = false;      // our own disconnect
    bool authRefused_ = false;    // seen in the log since the last start
    bool checkFeatures_ = false;  // the next features received are the unencrypted login's
    bool plainRefused_ = false;   // its features offered only PLAIN: the socket was cut
    bool secretWithheld_ = false; // the library holds a stand-in password
    bool scramSent_ = false;      // the library sent a SCRAM <auth/> on this connection
    bool destroying_ = false;
    int quickTurns_ = 0;   // turns left that do not wait: decrypted input may be waiting
    QSet<QString> warned_; // warnings already logged for this login
    WireObserver observer_;
};
