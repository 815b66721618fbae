// SPDX-License-Identifier: GPL-3.0-or-later
// A prosody XMPP server of the test's own on 127.0.0.1 and a free port, in its own temporary
// directory, with a CA and a server certificate made there by openssl. It never touches a
// system prosody. Test thread.
#pragma once

#include "support/PeerProcess.h"

#include <QString>
#include <memory>

class ProsodyServer {
public:
    static constexpr const char* kDomain = "im.test";

    // `certificateName`: the DNS name the server certificate carries (beside 127.0.0.1).
    explicit ProsodyServer(const QString& certificateName = QString::fromLatin1(kDomain));
    ~ProsodyServer(); // stops it by its pid

    // Makes the certificates and the configuration, checks it, then starts and waits, bounded,
    // until the port accepts. Adds a test failure naming the step when one fails.
    bool start();
    // Before start(): no STARTTLS and no TLS required, so a client can only use a mechanism the
    // server offers in the clear (SCRAM; PLAIN is never offered unencrypted).
    void withoutTls() { tls_ = false; }
    bool stop();    // SIGTERM, then SIGKILL after a bound; true when it has gone
    bool restart(); // the same port, data and certificates
    bool registerUser(const QString& user, const QString& password);

    quint16 port() const { return port_; }
    QString caFile() const;  // PEM of the CA that signed the server certificate
    QString logFile() const; // prosody's own debug log

private:
    bool writeConfig();
    QString path(const QString& name) const;

    QString certificateName_;
    std::unique_ptr<PeerProcess> process_;
    quint16 port_ = 0;
    bool tls_ = true;
};
