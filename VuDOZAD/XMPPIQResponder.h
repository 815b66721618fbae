// SPDX-License-Identifier: GPL-3.0-or-later
// Gives every IQ get or set one reply: a result for a ping, service-unavailable for anything
// else (version and disco queries included). Results and errors are never answered.
// XMPP thread only.
#pragma once

#include <strophe.h>

class XMPPIQResponder {
public:
    XMPPIQResponder() = default;
    ~XMPPIQResponder();
    XMPPIQResponder(const XMPPIQResponder&) = delete;
    XMPPIQResponder& operator=(const XMPPIQResponder&) = delete;

    void start(xmpp_conn_t* conn); // on authentication, with the connection
    void stop();                   // on disconnect

private:
    static int onIq(xmpp_conn_t* conn, xmpp_stanza_t* iq, void* userdata);

    xmpp_conn_t* conn_ = nullptr;
    bool running_ = false;
};
