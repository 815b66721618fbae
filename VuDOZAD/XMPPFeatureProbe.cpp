// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPFeatureProbe.h"

#include "VuDOZAD/XMPPLog.h"

namespace {

const char* const kStreamsNs = "http://etherx.jabber.org/streams";
const char* const kTlsNs = "urn:ietf:params:xml:ns:xmpp-tls";
const char* const kSaslNs = "urn:ietf:params:xml:ns:xmpp-sasl";

bool offersSafeMechanism(xmpp_stanza_t* mechanisms) {
    for (xmpp_stanza_t* child = mechanisms ? xmpp_stanza_get_children(mechanisms) : nullptr; child;
         child = xmpp_stanza_get_next(child)) {
        const char* name = xmpp_stanza_get_name(child);
        if (!name || qstrcmp(name, "mechanism") != 0)
            continue;
        char* text = xmpp_stanza_get_text(child);
        const bool plain = text && QByteArray(text).trimmed().toUpper() == "PLAIN";
        const bool empty = !text || QByteArray(text).trimmed().isEmpty();
        if (text)
            xmpp_free(xmpp_stanza_get_context(child), text);
        if (!plain && !empty)
            return true;
    }
    return false;
}

} // namespace

XMPPFeatureProbe::XMPPFeatureProbe(xmpp_ctx_t* context, std::function<void(Result)> done)
    : conn_(xmpp_conn_new(context)), done_(std::move(done)) {}

XMPPFeatureProbe::~XMPPFeatureProbe() {
    finished_ = true; // a disconnect event from the release reports nothing
    xmpp_conn_release(conn_);
}

bool XMPPFeatureProbe::start(const QString& jid, const QString& host, quint16 port) {
    xmpp_conn_set_flags(conn_, XMPP_CONN_FLAG_DISABLE_TLS);
    xmpp_conn_set_jid(conn_, jid.toUtf8().constData());
    xmpp_handler_add(conn_, onFeatures, kStreamsNs, "features", nullptr, this);
    return xmpp_connect_raw(conn_, host.toUtf8().constData(), port, onConnection, this) == 0;
}

void XMPPFeatureProbe::onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int,
                                    xmpp_stream_error_t*, void* userdata) {
    auto* probe = static_cast<XMPPFeatureProbe*>(userdata);
    if (event == XMPP_CONN_RAW_CONNECT) {
        xmpp_conn_open_stream_default(conn);
        return;
    }
    if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL)
        probe->finish(probe->result_);
}

int XMPPFeatureProbe::onFeatures(xmpp_conn_t* conn, xmpp_stanza_t* features, void* userdata) {
    auto* probe = static_cast<XMPPFeatureProbe*>(userdata);
    if (xmpp_stanza_get_child_by_name_and_ns(features, "starttls", kTlsNs))
        probe->result_ = Result::StartTLS;
    else if (offersSafeMechanism(
                 xmpp_stanza_get_child_by_name_and_ns(features, "mechanisms", kSaslNs)))
        probe->result_ = Result::SafeMechanism;
    else
        probe->result_ = Result::PlainOnly;
    xmpp_disconnect(conn); // the result is reported with the disconnect
    return 0;
}

void XMPPFeatureProbe::finish(Result result) {
    if (finished_)
        return;
    finished_ = true;
    done_(result);
}
