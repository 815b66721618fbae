// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/xmpp/StropheClient.h"

#include <QDeadlineTimer>

StropheClient::StropheClient() {
    xmpp_initialize();
    context_ = xmpp_ctx_new(nullptr, nullptr);
    conn_ = xmpp_conn_new(context_);
}

StropheClient::~StropheClient() {
    onConnect_ = {};
    if (!isDisconnected()) {
        xmpp_disconnect(conn_);
        runUntil([this] { return isDisconnected(); }, 3000);
    }
    xmpp_conn_release(conn_);
    xmpp_ctx_free(context_);
}

bool StropheClient::connect(const QString& jid, const QString& password, const QString& host,
                            quint16 port, const QString& caFile,
                            std::function<void(StropheClient&)> onConnect) {
    onConnect_ = std::move(onConnect);
    xmpp_conn_set_flags(conn_, XMPP_CONN_FLAG_MANDATORY_TLS | XMPP_CONN_FLAG_DISABLE_SM);
    xmpp_conn_set_jid(conn_, jid.toUtf8().constData());
    xmpp_conn_set_pass(conn_, password.toUtf8().constData());
    xmpp_conn_set_cafile(conn_, caFile.toUtf8().constData());
    return xmpp_connect_client(conn_, host.toUtf8().constData(), port, onConnection, this) == 0;
}

void StropheClient::disconnect() {
    xmpp_disconnect(conn_);
}

bool StropheClient::isDisconnected() const {
    return xmpp_conn_is_disconnected(conn_);
}

void StropheClient::send(const QString& stanza) {
    const QByteArray data = stanza.toUtf8();
    xmpp_send_raw(conn_, data.constData(), size_t(data.size()));
}

bool StropheClient::runUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        xmpp_run_once(context_, 10);
    }
    return true;
}

void StropheClient::onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int,
                                 xmpp_stream_error_t*, void* userdata) {
    auto* client = static_cast<StropheClient*>(userdata);
    client->connected_ = event == XMPP_CONN_CONNECT;
    if (event != XMPP_CONN_CONNECT)
        return;
    xmpp_handler_add(conn, onStanza, nullptr, nullptr, nullptr, client);
    if (client->onConnect_)
        client->onConnect_(*client);
}

int StropheClient::onStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata) {
    char* text = nullptr;
    size_t length = 0;
    if (xmpp_stanza_to_text(stanza, &text, &length) == 0) {
        static_cast<StropheClient*>(userdata)->received_.append(
            QString::fromUtf8(text, qsizetype(length)));
        xmpp_free(xmpp_stanza_get_context(stanza), text);
    }
    return 1;
}
