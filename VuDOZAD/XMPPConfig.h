// SPDX-License-Identifier: GPL-3.0-or-later
// Where the presence session connects and how it behaves: the IM server from the deployment
// file ("xmpp.*"), the tuning knobs from user defaults ("XMPP/*"). A plain value; any thread.
#pragma once

#include <QString>

namespace platform {
class Deployment;
class UserDefaults;
} // namespace platform

struct XMPPConfig {
    enum class TLSPolicy { Required, Optional };

    QString domain;      // JID domain, ping target, name the certificate must carry
    QString host;        // where to connect; empty means the domain
    quint16 port = 5222; //
    QString caFile;      // PEM file of trusted CAs; empty means the system store
    TLSPolicy tlsPolicy = TLSPolicy::Required;
    double pingInterval = 30.0;      // seconds
    double pingTimeout = 10.0;       // seconds
    double reconnectDelay = 2.0;     // seconds before the first reconnect try
    double reconnectInterval = 20.0; // seconds between later tries

    QString connectHost() const { return host.isEmpty() ? domain : host; }

    // Registers the "XMPP/*" defaults.
    static void registerDefaults(platform::UserDefaults& defaults);
    // Reads both stores; a bad value falls back to its default with a warning naming it.
    static XMPPConfig fromSettings(const platform::Deployment& deployment,
                                   const platform::UserDefaults& defaults);
};
