// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPAutoPing.h"

#include "VuDOZAD/XMPPLog.h"

#include <algorithm>
#include <limits>

// Seconds become milliseconds by truncation, so 30.0 gives 30000 and 0.0005 gives 0.
XMPPAutoPing::XMPPAutoPing(QString target, double intervalSeconds, double timeoutSeconds)
    : target_(std::move(target)), intervalMs_(static_cast<unsigned long>(intervalSeconds * 1000)),
      timeout_(static_cast<long long>(timeoutSeconds * 1000)) {}

XMPPAutoPing::~XMPPAutoPing() {
    stop();
}

// Stopping first removes the timer and pending pings left from an earlier start, so the timed
// handler is never registered twice.
void XMPPAutoPing::start(xmpp_conn_t* conn) {
    stop();
    conn_ = conn;
    running_ = true;
    xmpp_timed_handler_add(conn_, onTimer, intervalMs_, this);
    timerStamp_ = Clock::now();
}

int XMPPAutoPing::msUntilNextPing() const {
    if (!running_)
        return -1;
    const auto due = timerStamp_ + std::chrono::milliseconds(intervalMs_);
    // Rounding up means that waiting the returned time never wakes the poll before the timer is
    // due. For example, with a 30000 ms interval and 12.3 s elapsed, the result is 17700; an
    // overdue timer gives 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    return int(std::clamp<long long>(wait, 0, std::numeric_limits<int>::max()));
}

void XMPPAutoPing::stop() {
    if (!running_)
        return;
    running_ = false;
    // Each pending id's reply handler is removed before the map is cleared, so no reply reaches
    // this object after stop.
    xmpp_timed_handler_delete(conn_, onTimer);
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
        xmpp_id_handler_delete(conn_, onReply, it.key().toUtf8().constData());
    pending_.clear();
}

int XMPPAutoPing::onTimer(xmpp_conn_t*, void* userdata) {
    auto* ping = static_cast<XMPPAutoPing*>(userdata);
    ping->timerStamp_ = Clock::now();
    ping->expirePings();
    ping->sendPing();
    // Returning 1 keeps the timed handler registered, so it fires again each interval.
    return 1;
}

// A ping whose deadline is now or earlier loses its reply handler, so a late answer is no longer
// matched.
void XMPPAutoPing::expirePings() {
    const Clock::time_point now = Clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it.value() > now) {
            ++it;
            continue;
        }
        qCDebug(lcXmpp) << "ping" << it.key() << "timed out";
        xmpp_id_handler_delete(conn_, onReply, it.key().toUtf8().constData());
        it = pending_.erase(it);
    }
}

void XMPPAutoPing::sendPing() {
    // Ids run "ping-1", "ping-2", and so on, unique for the life of this object.
    const QString id = QStringLiteral("ping-%1").arg(++counter_);
    const QByteArray data =
        QStringLiteral("<iq type=\"get\" id=\"%1\" to=\"%2\"><ping xmlns=\"urn:xmpp:ping\"/></iq>")
            .arg(id, target_.toHtmlEscaped())
            .toUtf8();
    // The reply handler and the deadline are in place before the stanza leaves.
    xmpp_id_handler_add(conn_, onReply, id.toUtf8().constData(), this);
    pending_.insert(id, Clock::now() + timeout_);
    xmpp_send_raw(conn_, data.constData(), size_t(data.size()));
}

int XMPPAutoPing::onReply(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata) {
    auto* ping = static_cast<XMPPAutoPing*>(userdata);
    const QString id = QString::fromUtf8(xmpp_stanza_get_id(stanza));
    const char* type = xmpp_stanza_get_type(stanza);
    qCDebug(lcXmpp) << "ping" << id << "answered:" << (type ? type : "no type");
    ping->pending_.remove(id);
    // Returning 0 makes the library drop this id handler after its one reply, so here only the map
    // entry needs removing.
    return 0;
}
