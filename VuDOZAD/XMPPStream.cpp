// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPStream.h"

#include "VuDOZAD/XMPPFeatures.h"
#include "VuDOZAD/XMPPLog.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A turn of the library while it runs its own timers (connecting, closing).
constexpr unsigned long kLibraryTurnMs = 10;
// The library reads 4 KiB a turn, and a TLS record holds up to 16 KiB: after a turn that may
// have read, decrypted input may wait in the TLS layer for three more turns with the socket
// quiet, so those turns do not wait.
constexpr int kTlsRecordTurns = 3;

// xmpp_initialize and xmpp_shutdown, once per process.
struct Library {
    Library() { xmpp_initialize(); }
    ~Library() { xmpp_shutdown(); }
};

void ensureLibrary() {
    static Library library;
}

bool isSaslFailure(const QString& received) {
    static const QRegularExpression failure(
        QStringLiteral("<failure\\s+xmlns=['\"]urn:ietf:params:xml:ns:xmpp-sasl['\"]"));
    return failure.match(received).hasMatch();
}

QSet<QString>& certificateWarnings() {
    thread_local QSet<QString> warnings;
    return warnings;
}

// The socket of each connection, told by the library's socket callback, which has no user
// data; each session has its own thread.
QHash<const xmpp_conn_t*, int>& connectionSockets() {
    thread_local QHash<const xmpp_conn_t*, int> sockets;
    return sockets;
}

// Closes the connection at once and leaves in its place a socket that goes nowhere: whatever
// the library has queued fails to send (no SIGPIPE), and the library ends the connection.
void cutSocket(int fd) {
    const int nowhere = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (nowhere < 0 || ::dup2(nowhere, fd) < 0)
        ::shutdown(fd, SHUT_RDWR);
    if (nowhere >= 0)
        ::close(nowhere);
}

} // namespace

XMPPStream::XMPPStream(const XMPPConfig& config, Events events)
    : config_(config), events_(std::move(events)), log_{onLog, this} {
    ensureLibrary();
    context_ = xmpp_ctx_new(nullptr, &log_);
}

XMPPStream::~XMPPStream() {
    destroying_ = true;
    if (conn_ && (state_ == State::Connecting || state_ == State::Connected))
        xmpp_disconnect(conn_);
    probe_.reset();
    finishedProbe_.reset();
    retire(conn_);
    releaseRetired();
    xmpp_ctx_free(context_);
}

bool XMPPStream::connect(const QString& jid, const QString& password) {
    jid_ = jid;
    password_ = password;
    requested_ = false;
    authRefused_ = false;
    checkFeatures_ = false; // the probe's features are its own
    if (config_.tlsPolicy == XMPPConfig::TLSPolicy::Required)
        return startClient(XMPP_CONN_FLAG_MANDATORY_TLS);
    // Optional TLS: the server's features decide how to connect.
    finishedProbe_ = std::move(probe_);
    probe_ = std::make_unique<XMPPFeatureProbe>(
        context_, [this](XMPPFeatureProbe::Result result) { onProbeResult(result); });
    if (!probe_->start(jid_, config_.connectHost(), config_.port))
        return false;
    state_ = State::Connecting;
    return true;
}

bool XMPPStream::startClient(long flags) {
    // A fresh connection for every try: one that has ended on a parse error keeps state that
    // makes the library fail the next authentication.
    retire(conn_);
    conn_ = xmpp_conn_new(context_);
    if (!config_.caFile.isEmpty())
        xmpp_conn_set_cafile(conn_, config_.caFile.toUtf8().constData());
    xmpp_conn_set_certfail_handler(conn_, onCertificateFailure);
    xmpp_conn_set_sockopt_callback(conn_, onSocket);
    checkFeatures_ = !(flags & XMPP_CONN_FLAG_MANDATORY_TLS);
    plainRefused_ = false;
    // Stream management off: every reconnection authenticates and announces itself again.
    xmpp_conn_set_flags(conn_, flags | XMPP_CONN_FLAG_DISABLE_SM);
    xmpp_conn_set_jid(conn_, jid_.toUtf8().constData());
    // Without mandatory TLS the library holds a stand-in until the stream is encrypted or it
    // has sent a SCRAM <auth/>, which reveals nothing: whatever else it might send before
    // then (PLAIN, legacy authentication) carries no credential, whatever the checks above
    // it saw.
    if (flags & XMPP_CONN_FLAG_MANDATORY_TLS) {
        secretWithheld_ = false;
        xmpp_conn_set_pass(conn_, password_.toUtf8().constData());
    } else {
        withholdSecret();
    }
    if (xmpp_connect_client(conn_, config_.connectHost().toUtf8().constData(), config_.port,
                            onConnection, this) != 0)
        return false;
    state_ = State::Connecting;
    return true;
}

void XMPPStream::onProbeResult(XMPPFeatureProbe::Result result) {
    if (requested_ || state_ != State::Connecting)
        return;
    bool started = false;
    switch (result) {
    case XMPPFeatureProbe::Result::StartTLS:
        // Mandatory from here on, so a later downgrade is refused.
        started = startClient(XMPP_CONN_FLAG_MANDATORY_TLS);
        break;
    case XMPPFeatureProbe::Result::SafeMechanism:
        started = startClient(0);
        break;
    case XMPPFeatureProbe::Result::PlainOnly:
        qCWarning(lcXmpp) << "server offers only PLAIN without TLS";
        end(End::PlainOnly);
        return;
    case XMPPFeatureProbe::Result::NoFeatures:
        break;
    }
    if (!started)
        end(End::Dropped);
}

void XMPPStream::disconnect() {
    requested_ = true;
    if (state_ == State::Disconnected || state_ == State::Closing)
        return;
    if (probe_ && (!conn_ || xmpp_conn_is_disconnected(conn_))) {
        // Still probing: the real connection has not started.
        finishedProbe_ = std::move(probe_);
        end(End::Requested);
        return;
    }
    state_ = State::Closing;
    xmpp_disconnect(conn_);
}

bool XMPPStream::send(const QString& stanza) {
    if (state_ != State::Connected)
        return false;
    const QByteArray data = stanza.toUtf8();
    xmpp_send_raw(conn_, data.constData(), size_t(data.size()));
    return true;
}

void XMPPStream::forgetLoggedFailures() {
    warned_.clear();
    certificateWarnings().clear();
}

bool XMPPStream::pollOnce(int wakeFd, int maxWaitMs) {
    finishedProbe_.reset();
    releaseRetired();
    if (state_ == State::Disconnected)
        return false;
    releaseSecret(); // before the turn that may read the SCRAM challenge
    if (state_ != State::Connected || !connectionSockets().contains(conn_)) {
        xmpp_run_once(context_, kLibraryTurnMs);
        quickTurns_ = kTlsRecordTurns; // that turn may have left decrypted input unread
        return true;
    }
    waitForSocket(wakeFd, maxWaitMs);
    xmpp_run_once(context_, 0);
    return true;
}

void XMPPStream::waitForSocket(int wakeFd, int maxWaitMs) {
    const int socket = connectionSockets().value(conn_);
    const bool sending = xmpp_conn_send_queue_len(conn_) > 0;
    pollfd watched[] = {{socket, short(POLLIN | (sending ? POLLOUT : 0)), 0}, {wakeFd, POLLIN, 0}};
    const int wait = quickTurns_ > 0 ? 0 : maxWaitMs;
    if (quickTurns_ > 0)
        --quickTurns_;
    if (::poll(watched, 2, wait) > 0 && (watched[0].revents & POLLIN))
        quickTurns_ = kTlsRecordTurns;
}

void XMPPStream::retire(xmpp_conn_t* conn) {
    if (!conn)
        return;
    connectionSockets().remove(conn);
    retired_.push_back(conn);
}

int XMPPStream::onSocket(xmpp_conn_t* conn, void* socket) {
    connectionSockets().insert(conn, *static_cast<const int*>(socket));
    return 0;
}

void XMPPStream::checkFirstFeatures(const QString& features) {
    checkFeatures_ = false;
    if (!conn_ || xmpp_conn_is_secured(conn_) ||
        XMPPFeatures::classify(features.toUtf8()) != XMPPFeatures::Offer::PlainOnly)
        return;
    const auto socket = connectionSockets().constFind(conn_);
    if (socket == connectionSockets().cend())
        return;
    qCWarning(lcXmpp) << "server offers only PLAIN without TLS";
    plainRefused_ = true;
    cutSocket(*socket);
}

void XMPPStream::withholdSecret() {
    secretWithheld_ = true;
    scramSent_ = false;
    const QByteArray standIn =
        QByteArray::number(QRandomGenerator::system()->generate64(), 16).toUpper();
    xmpp_conn_set_pass(conn_, standIn.constData());
}

void XMPPStream::releaseSecret() {
    if (!secretWithheld_ || !conn_ || !(scramSent_ || xmpp_conn_is_secured(conn_)))
        return;
    secretWithheld_ = false;
    xmpp_conn_set_pass(conn_, password_.toUtf8().constData());
}

void XMPPStream::releaseRetired() {
    for (xmpp_conn_t* conn : retired_)
        xmpp_conn_release(conn);
    retired_.clear();
}

void XMPPStream::end(End how) {
    state_ = State::Disconnected;
    checkFeatures_ = false;
    if (!destroying_ && events_.ended)
        events_.ended(how);
}

void XMPPStream::onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int error,
                              xmpp_stream_error_t* streamError, void* userdata) {
    auto* stream = static_cast<XMPPStream*>(userdata);
    if (stream->destroying_ || conn != stream->conn_)
        return; // a retired connection's last word
    if (event == XMPP_CONN_CONNECT) {
        stream->state_ = State::Connected;
        stream->forgetLoggedFailures();
        if (stream->events_.authenticated)
            stream->events_.authenticated();
        return;
    }
    if (event != XMPP_CONN_DISCONNECT && event != XMPP_CONN_FAIL)
        return;
    if (stream->state_ == State::Disconnected)
        return; // one end per connection
    const bool wasConnected = stream->state_ == State::Connected;
    End how = End::Dropped;
    if (stream->requested_)
        how = End::Requested;
    else if (streamError && streamError->type == XMPP_SE_CONFLICT)
        how = End::Conflict;
    else if (stream->plainRefused_)
        how = End::PlainOnly;
    else if (stream->authRefused_ && !wasConnected)
        how = End::AuthRefused;
    if (how == End::Dropped && error != 0)
        qCDebug(lcXmpp) << "connection ended with error" << error;
    stream->end(how);
}

int XMPPStream::onCertificateFailure(const xmpp_tlscert_t*, const char* errorMessage) {
    // The handler has no user data; each session has its own thread, so the reasons already
    // logged are kept per thread, and logged once until the next authentication.
    const QString line = QStringLiteral("server certificate refused: ") +
                         QString::fromUtf8(errorMessage ? errorMessage : "unknown reason");
    if (!certificateWarnings().contains(line)) {
        certificateWarnings().insert(line);
        qCWarning(lcXmpp).noquote() << line;
    }
    return 0;
}

void XMPPStream::onLog(void* userdata, xmpp_log_level_t level, const char* area, const char* msg) {
    auto* stream = static_cast<XMPPStream*>(userdata);
    const QString text = XMPPLog::withoutSaslPayloads(QString::fromUtf8(msg));
    const bool sent = text.startsWith(QLatin1String("SENT: "));
    const bool received = text.startsWith(QLatin1String("RECV: "));
    if (received && isSaslFailure(text)) {
        stream->authRefused_ = true;
        // Logged before the library acts on it: a fallback it might try next gets the
        // stand-in again.
        if (stream->conn_ && !xmpp_conn_is_secured(stream->conn_) && !stream->secretWithheld_)
            stream->withholdSecret();
    }
    if (sent && XMPPFeatures::isScramAuth(text.mid(6).toUtf8()))
        stream->scramSent_ = true;
    // Logged before the library acts on them: the only look at the login's own features.
    static const QRegularExpression features(QStringLiteral("^RECV: <(stream:)?features\\b"));
    if (received && stream->checkFeatures_ && features.match(text).hasMatch())
        stream->checkFirstFeatures(text.mid(6));
    if (text.contains(QLatin1String("Cannot authenticate with known methods")))
        stream->authRefused_ = true;
    if ((sent || received) && stream->observer_)
        stream->observer_(sent, text.mid(6));

    const QString line = QString::fromUtf8(area) + QLatin1String(": ") + text;
    switch (level) {
    case XMPP_LEVEL_DEBUG:
        qCDebug(lcXmpp).noquote() << line;
        break;
    case XMPP_LEVEL_INFO:
        qCInfo(lcXmpp).noquote() << line;
        break;
    case XMPP_LEVEL_WARN:
    case XMPP_LEVEL_ERROR:
        // Reconnection tries repeat the same failure: log it once per login.
        if (!stream->warned_.contains(line)) {
            stream->warned_.insert(line);
            qCWarning(lcXmpp).noquote() << line;
        }
        break;
    }
}
