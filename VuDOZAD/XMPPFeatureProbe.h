// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the server's stream features over a raw connection before a login without mandatory
// TLS, so the session never sends PLAIN over an unencrypted stream. XMPP thread only.
#pragma once

#include <QString>
#include <functional>
#include <strophe.h>

class XMPPFeatureProbe {
public:
    enum class Result {
        StartTLS,      // STARTTLS offered
        SafeMechanism, // no STARTTLS, but a SCRAM mechanism
        PlainOnly,     // only PLAIN without TLS: never used
        NoFeatures,    // the connection ended before the features came
    };

    // Starts the probe as `jid` towards host:port; `done` runs once, from the XMPP library's
    // event loop, unless start() fails.
    XMPPFeatureProbe(xmpp_ctx_t* context, std::function<void(Result)> done);
    ~XMPPFeatureProbe(); // never from inside its own callbacks
    XMPPFeatureProbe(const XMPPFeatureProbe&) = delete;
    XMPPFeatureProbe& operator=(const XMPPFeatureProbe&) = delete;

    bool start(const QString& jid, const QString& host, quint16 port);

private:
    static void onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int error,
                             xmpp_stream_error_t* streamError, void* userdata);
    static int onFeatures(xmpp_conn_t* conn, xmpp_stanza_t* features, void* userdata);
    void finish(Result result);

    xmpp_conn_t* conn_;
    std::function<void(Result)> done_;
    Result result_ = Result::NoFeatures;
    bool finished_ = false;
};
