// SPDX-License-Identifier: GPL-3.0-or-later
// EngineStack on the stack's shared stack::UserAgent. Engine thread and stack worker; every
// call takes the stack lock.
#pragma once

#include "VuDOZAD/EngineStack.h"

class UserAgentStack : public EngineStack {
public:
    int create() override;
    int init(const stack::UaConfig& ua, const stack::MediaConfig& media) override;
    int createUdpTransport(const stack::TransportConfig& config) override;
    int createMediaTransports(const stack::RtpTransportConfig& config) override;
    int setCodecPriority(const QByteArray& codecId, unsigned priority) override;
    int start() override;
    int destroy() override;
    void setQUserAgent(const QByteArray& value) override;

    int addAccount(const stack::AccountConfig& config, bool isDefault,
                   std::atomic<int>& id) override;
    int accountInfo(int id, stack::AccountInfo& info) override;
    bool isAccountValid(int id) override;
    int deleteAccount(int id, int goaway) override;
    int clearAccount(int id) override;

    int addPort(stack::MediaPort* port, int* slot) override;
    int removePort(int slot) override;
};
