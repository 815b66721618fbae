// SPDX-License-Identifier: GPL-3.0-or-later
// Answers out-of-dialog OPTIONS statelessly: 200 with Allow, Accept, Supported, User-Agent
// only when one is configured, and the SDP body the call layer provides; 480 while the stack
// shuts down. Loading it adds OPTIONS to Allow. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/Module.h"

#include <QByteArray>

namespace stack {

class Endpoint;

class OptionsResponder : public Module {
public:
    OptionsResponder(Endpoint& endpoint, QByteArray userAgent);
    ~OptionsResponder() override;

    const char* name() const override { return "mod-options"; }
    int priority() const override { return Application; }
    bool onRequest(IncomingMessage& incoming) override;

private:
    Endpoint& endpoint_;
    QByteArray userAgent_;
};

} // namespace stack
