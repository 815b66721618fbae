// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPFeatureProbe.h"

#include "VuDOZAD/XMPPFeatures.h"

namespace {

// Restricts the handler to the features element of the stream namespace.
const char* const kStreamsNs = "http://etherx.jabber.org/streams";

} // namespace

// The connection is owned by the probe and released only in its destructor.
XMPPFeatureProbe::XMPPFeatureProbe(xmpp_ctx_t* context, std::function<void(Result)> done)
    : conn_(xmpp_conn_new(context)), done_(std::move(done)) {}

XMPPFeatureProbe::~XMPPFeatureProbe() {
    finished_ = true; // a disconnect event from the release reports nothing
    xmpp_conn_release(conn_);
}

bool XMPPFeatureProbe::start(const QString& jid, const QString& host, quint16 port) {
    // TLS is disabled so the features are read as sent on the unencrypted stream.
    xmpp_conn_set_flags(conn_, XMPP_CONN_FLAG_DISABLE_TLS);
    xmpp_conn_set_jid(conn_, jid.toUtf8().constData());
    // Registered before connecting so the first features element is seen.
    xmpp_handler_add(conn_, onFeatures, kStreamsNs, "features", nullptr, this);
    return xmpp_connect_raw(conn_, host.toUtf8().constData(), port, onConnection, this) == 0;
}

void XMPPFeatureProbe::onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int,
                                    xmpp_stream_error_t*, void* userdata) {
    auto* probe = static_cast<XMPPFeatureProbe*>(userdata);
    // A raw connection opens no stream by itself; opening it makes the server send its features.
    if (event == XMPP_CONN_RAW_CONNECT) {
        xmpp_conn_open_stream_default(conn);
        return;
    }
    // A disconnect before any features reports `result_` still at NoFeatures.
    if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL)
        probe->finish(probe->result_);
}

int XMPPFeatureProbe::onFeatures(xmpp_conn_t* conn, xmpp_stanza_t* features, void* userdata) {
    auto* probe = static_cast<XMPPFeatureProbe*>(userdata);
    char* text = nullptr;
    size_t length = 0;
    QByteArray printed;
    // If printing fails `printed` stays empty and classify decides from no elements.
    if (xmpp_stanza_to_text(features, &text, &length) == 0) {
        printed = QByteArray(text, qsizetype(length));
        xmpp_free(xmpp_conn_get_context(conn), text);
    }
    switch (XMPPFeatures::classify(printed)) {
    case XMPPFeatures::Offer::StartTLS:
        probe->result_ = Result::StartTLS;
        break;
    case XMPPFeatures::Offer::SafeMechanism:
        probe->result_ = Result::SafeMechanism;
        break;
    case XMPPFeatures::Offer::PlainOnly:
        probe->result_ = Result::PlainOnly;
        break;
    }
    xmpp_disconnect(conn); // the result is reported with the disconnect
    // Returning 0 removes this handler from the library, so later features are ignored.
    return 0;
}

void XMPPFeatureProbe::finish(Result result) {
    // Guards against a second disconnect or fail event reporting twice.
    if (finished_)
        return;
    finished_ = true;
    done_(result);
}
