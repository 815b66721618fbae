// SPDX-License-Identifier: GPL-3.0-or-later
// One SIP request or response on libosip2's structures, with our own parse checks (LF-only
// lines, compact names, Content-Length, NUL bytes) and our own printer (RFC 3261 names, full
// forms, the body and Content-Length written by us). Owned by one thread at a time.
#pragma once

#include "VuDOZAD/Stack/sip/HostPort.h"

#include <QByteArray>
#include <QList>
#include <memory>

struct osip_message;

namespace stack {

class SipMessage {
public:
    ~SipMessage();
    SipMessage(const SipMessage&) = delete;
    SipMessage& operator=(const SipMessage&) = delete;

    // Null when the bytes are no complete SIP message (missing Via, From, To, Call-ID or CSeq,
    // a bad Content-Length, NUL bytes in the header section, a SIP Request-URI with headers
    // or a host that is none, ...).
    static std::unique_ptr<SipMessage> parse(const char* data, int size);
    // Null when `uri` does not parse.
    static std::unique_ptr<SipMessage> createRequest(const QByteArray& method,
                                                     const QByteArray& uri);
    // Via, From, To, Call-ID and CSeq copied from `request`; an empty reason takes the
    // standard text of `code`.
    static std::unique_ptr<SipMessage> createResponse(const SipMessage& request, int code,
                                                      const QByteArray& reason = {});
    std::unique_ptr<SipMessage> clone() const;

    bool isRequest() const;
    QByteArray method() const;         // of a request
    QByteArrayView methodView() const; // valid until the message changes
    QByteArray requestUri() const;
    int setRequestUri(const QByteArray& uri);
    int statusCode() const; // of a response
    QByteArray reasonPhrase() const;

    QByteArray callId() const;
    int cseq() const;
    QByteArray cseqMethod() const;
    QByteArrayView cseqMethodView() const; // valid until the message changes
    void setCSeq(int number, const QByteArray& method);
    QByteArray fromTag() const;
    QByteArray toTag() const;
    bool hasToTag() const; // toTag() not empty, without copying it
    void setToTag(const QByteArray& tag);

    // The top Via.
    int viaCount() const;
    QByteArray viaBranch() const;
    QByteArrayView viaBranchView() const; // valid until the message changes
    HostPort viaSentBy() const;           // port 0 when the Via names none
    QByteArrayView viaHostView() const;   // valid until the message changes
    quint16 viaPort() const;              // 0 when the Via names none
    bool viaHasParam(const char* name) const;
    QByteArray viaParam(const char* name) const;
    // Writes where a received request came from into the top Via, in one pass over its
    // parameters (RFC 3261 18.2.1, RFC 3581): "received" and "rport" when the Via asks for
    // rport, else "received" when the sent-by host is another. Values already right are kept.
    void recordViaSource(const sockaddr_in& source);
    int pushVia(const QByteArray& value);       // becomes the top Via
    int setViaBranch(const QByteArray& branch); // of the top Via; InvalidMessage without one

    // Any header, by name (case-insensitive, compact forms included); a generic header's raw
    // value, a structured header as printed.
    QByteArray header(const QByteArray& name) const;
    QList<QByteArray> headerValues(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const { return !headerValues(name).isEmpty(); }
    // Appends; a header libosip2 knows is parsed (InvalidMessage when it does not parse), any
    // other keeps `name` exactly as spelled. InvalidArgument for a name that is no token or a
    // value with CR, LF or NUL.
    int addHeader(const QByteArray& name, const QByteArray& value);
    void removeHeaders(const QByteArray& name);

    const QByteArray& body() const { return body_; }
    QByteArray contentType() const { return header("Content-Type"); }
    void setBody(const QByteArray& contentType, const QByteArray& body);

    QByteArray print() const;
    // The lines print() writes for one structured header (Via, CSeq, Authorization, ...):
    // "Name: value" and CRLF each; empty for a header it does not hold or keeps generic.
    QByteArray printHeaderLines(const QByteArray& name) const;

    // Structured access for the layers above; call touch() after editing the structures.
    osip_message* osip() const { return msg_; }
    void touch();

private:
    explicit SipMessage(osip_message* msg) : msg_(msg) {}
    bool hasMandatoryHeaders() const;

    osip_message* msg_;
    QByteArray body_;
};

// libosip2's parser tables, with its own trace switched off; once, any thread.
void initializeSipParser();

// Removes the double quotes libosip2 keeps around quoted parameter values.
QByteArray unquote(const char* value);

} // namespace stack
