// SPDX-License-Identifier: GPL-3.0-or-later
// A bare XMPP client on the XMPP library, driven on the calling thread: the other party of the
// session's tests and the baseline of its benchmark. Keeps every stanza it receives.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <strophe.h>

class StropheClient {
public:
    StropheClient();
    ~StropheClient();
    StropheClient(const StropheClient&) = delete;
    StropheClient& operator=(const StropheClient&) = delete;

    // Starts connecting with mandatory TLS, the CA file and no stream management; `onConnect`
    // runs once authenticated.
    bool connect(const QString& jid, const QString& password, const QString& host, quint16 port,
                 const QString& caFile, std::function<void(StropheClient&)> onConnect = {});
    void disconnect();
    void send(const QString& stanza);
    // Runs the library's loop until `done` holds or `timeoutMs` passes; whether it held.
    bool runUntil(const std::function<bool()>& done, int timeoutMs);
    bool isConnected() const { return connected_; }
    bool isDisconnected() const;
    const QStringList& received() const { return received_; }

private:
    static void onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int error,
                             xmpp_stream_error_t* streamError, void* userdata);
    static int onStanza(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* userdata);

    xmpp_ctx_t* context_;
    xmpp_conn_t* conn_;
    bool connected_ = false;
    std::function<void(StropheClient&)> onConnect_;
    QStringList received_;
};
