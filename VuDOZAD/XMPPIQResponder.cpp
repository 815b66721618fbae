// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPIQResponder.h"

#include "VuDOZAD/XMPPLog.h"

#include <QByteArray>

namespace {

const char* const kPingNs = "urn:xmpp:ping";
const char* const kStanzasNs = "urn:ietf:params:xml:ns:xmpp-stanzas";

// <error type='cancel'><service-unavailable xmlns='…stanzas'/></error> under `reply`.
void addServiceUnavailable(xmpp_ctx_t* context, xmpp_stanza_t* reply) {
    // The children are added with cloning off, so the parent takes them over and neither new
    // stanza is released here.
    xmpp_stanza_t* error = xmpp_stanza_new(context);
    xmpp_stanza_set_name(error, "error");
    xmpp_stanza_set_type(error, "cancel");
    xmpp_stanza_t* condition = xmpp_stanza_new(context);
    xmpp_stanza_set_name(condition, "service-unavailable");
    xmpp_stanza_set_ns(condition, kStanzasNs);
    xmpp_stanza_add_child_ex(error, condition, 0);
    xmpp_stanza_add_child_ex(reply, error, 0);
}

} // namespace

XMPPIQResponder::~XMPPIQResponder() {
    stop();
}

void XMPPIQResponder::start(xmpp_conn_t* conn) {
    // Stopping first removes a handler from any previous connection before one is added to the new
    // one.
    stop();
    conn_ = conn;
    running_ = true;
    // No namespace or type filter: every IQ reaches onIq, which sorts them itself.
    xmpp_handler_add(conn_, onIq, nullptr, "iq", nullptr, this);
}

void XMPPIQResponder::stop() {
    if (!running_)
        return;
    running_ = false;
    // Removed by function, which is how it was added.
    xmpp_handler_delete(conn_, onIq);
}

int XMPPIQResponder::onIq(xmpp_conn_t* conn, xmpp_stanza_t* iq, void*) {
    const QByteArray type = xmpp_stanza_get_type(iq);
    // An IQ without a type reads as an empty array and is ignored like a result.
    if (type != "get" && type != "set")
        return 1; // results and errors: matched to our pings, never answered
    // Without an id no reply could be matched by the sender, so none is sent.
    if (!xmpp_stanza_get_id(iq)) {
        const char* from = xmpp_stanza_get_from(iq);
        qCInfo(lcXmpp) << "ignoring an IQ" << type << "without an id from"
                       << (from ? from : "the server");
        return 1;
    }
    xmpp_ctx_t* context = xmpp_conn_get_context(conn);
    // A ping is recognised only by a child named ping in the ping namespace; any other get or set
    // is refused.
    const bool ping = xmpp_stanza_get_child_by_name_and_ns(iq, "ping", kPingNs) != nullptr;
    const char* replyType = ping ? "result" : "error";
    // Same id, addressed to the sender; an IQ without a sender comes from the server.
    xmpp_stanza_t* reply = xmpp_stanza_get_from(iq)
                               ? xmpp_stanza_reply(iq)
                               : xmpp_iq_new(context, replyType, xmpp_stanza_get_id(iq));
    // Overrides the get or set type copied from the request.
    xmpp_stanza_set_type(reply, replyType);
    if (!ping)
        addServiceUnavailable(context, reply);
    xmpp_send(conn, reply);
    // The reply is serialised when sent, so it is released at once.
    xmpp_stanza_release(reply);
    // Returning 1 keeps the handler for the next IQ.
    return 1;
}
