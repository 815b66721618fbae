// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/OptionsResponder.h"

#include "VuDOZAD/Stack/sip/Endpoint.h"

namespace stack {

OptionsResponder::OptionsResponder(Endpoint& endpoint, QByteArray userAgent)
    : endpoint_(endpoint), userAgent_(std::move(userAgent)) {
    // Adding OPTIONS here means every Allow header built later from these capabilities, including
    // the one in this responder's own 200, lists OPTIONS.
    endpoint_.capabilities().add(Capabilities::Allow, {"OPTIONS"});
    endpoint_.registerModule(*this);
}

OptionsResponder::~OptionsResponder() {
    endpoint_.unregisterModule(*this);
}

bool OptionsResponder::onRequest(IncomingMessage& incoming) {
    const SipMessage& request = *incoming.message;
    // A To tag marks an in-dialog OPTIONS; that, and every other method, is left for the modules
    // that come after this one.
    if (request.methodView() != "OPTIONS" || request.hasToTag())
        return false;
    if (endpoint_.isShuttingDown()) {
        endpoint_.respondStateless(incoming, 480);
        return true;
    }
    auto response = endpoint_.createResponse(request, 200);
    // When no response can be built, the request still counts as taken, so no later module answers
    // it.
    if (!response)
        return true;
    const Capabilities& capabilities = endpoint_.capabilities();
    for (const auto kind : {Capabilities::Allow, Capabilities::Accept, Capabilities::Supported})
        capabilities.addHeaderTo(*response, kind);
    if (!userAgent_.isEmpty())
        response->addHeader("User-Agent", userAgent_);
    if (const QByteArray sdp = endpoint_.localSdp(); !sdp.isEmpty())
        response->setBody("application/sdp", sdp);
    endpoint_.sendResponse(*response);
    return true;
}

} // namespace stack
