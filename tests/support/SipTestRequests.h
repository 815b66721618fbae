// SPDX-License-Identifier: GPL-3.0-or-later
// Requests for stack tests: the headers every SIP request needs, nothing else. Test thread.
#pragma once

#include "VuDOZAD/Stack/sip/SipMessage.h"

#include <memory>

// `method` to `uri` with From (tagged), To, Call-ID "call-<method>" and CSeq 1; the Via
// (a whole header value) only when given, else the endpoint adds its own.
inline std::unique_ptr<stack::SipMessage>
makeTestRequest(const QByteArray& method, const QByteArray& uri, const QByteArray& via = {}) {
    auto request = stack::SipMessage::createRequest(method, uri);
    if (!request)
        return nullptr;
    if (!via.isEmpty())
        request->pushVia(via);
    request->addHeader("From", "<sip:100@127.0.0.1>;tag=test");
    request->addHeader("To", '<' + uri + '>');
    request->addHeader("Call-ID", "call-" + method);
    request->setCSeq(1, method);
    return request;
}
