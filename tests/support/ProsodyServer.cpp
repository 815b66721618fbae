// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProsodyServer.h"

#include "support/RunTool.h"
#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Prosody's start loads Lua and its modules: well under a second alone, but a loaded machine
// running sanitized tests beside it has taken it past 10 s.
constexpr int kListeningWaitMs = 30000;

} // namespace

// The configuration is named relative to the work directory the peer runs in. writeConfig() puts
// it there before the process starts.
ProsodyServer::ProsodyServer(const QString& certificateName)
    : certificateName_(certificateName),
      process_(std::make_unique<PeerProcess>(
          QStringLiteral("prosody"), QStringList{QStringLiteral("-F"), QStringLiteral("--config"),
                                                 QStringLiteral("prosody.cfg.lua")})) {}

// After this, the PeerProcess destructor runs as well and prints the peer's output when the test
// has failed.
ProsodyServer::~ProsodyServer() {
    stop();
}

QString ProsodyServer::path(const QString& name) const {
    return process_->workDir() + QLatin1Char('/') + name;
}

QString ProsodyServer::caFile() const {
    return path(QStringLiteral("certs/ca.crt"));
}

QString ProsodyServer::logFile() const {
    return path(QStringLiteral("prosody.log"));
}

// A new free port is picked on each call. freePort releases it again, so prosody binds it itself
// later. QString::arg fills the lowest remaining marker number, so the five calls fill %1 to %5 by
// number, not by position. %1 (the work directory) appears several times and every occurrence is
// replaced. With tls_ true, %4 adds "tls" to the module list and %5 requires encryption. With
// withoutTls(), %4 is empty and %5 is false.
bool ProsodyServer::writeConfig() {
    port_ = freePort(QHostAddress::LocalHost, Transport::Tcp);
    QFile config(path(QStringLiteral("prosody.cfg.lua")));
    if (port_ == 0 || !config.open(QIODevice::WriteOnly))
        return false;
    const QString dir = process_->workDir();
    config.write(QStringLiteral("run_as_root = true\n"
                                "pidfile = \"%1/prosody.pid\"\n"
                                "data_path = \"%1/data\"\n"
                                "plugin_paths = {}\n"
                                "log = { { levels = { min = \"debug\" }, to = \"file\", "
                                "filename = \"%1/prosody.log\" } }\n"
                                "interfaces = { \"127.0.0.1\" }\n"
                                "local_interfaces = { \"127.0.0.1\" }\n"
                                "c2s_ports = { %2 }\n"
                                "c2s_direct_tls_ports = {}\n"
                                "s2s_ports = {}\n"
                                "http_ports = {}\n"
                                "https_ports = {}\n"
                                "modules_enabled = { \"roster\"; \"saslauth\"; %4\"disco\"; "
                                "\"ping\"; \"presence\"; \"posix\" }\n"
                                "modules_disabled = { \"s2s\"; \"offline\" }\n"
                                "authentication = \"internal_hashed\"\n"
                                "storage = \"internal\"\n"
                                "allow_registration = false\n"
                                "c2s_require_encryption = %5\n"
                                "certificates = \"%1/certs\"\n"
                                "VirtualHost \"%3\"\n"
                                "  ssl = { key = \"%1/certs/server.key\"; "
                                "certificate = \"%1/certs/server.crt\" }\n")
                     .arg(dir)
                     .arg(port_)
                     .arg(QString::fromLatin1(kDomain))
                     .arg(tls_ ? QStringLiteral("\"tls\"; ") : QString())
                     .arg(tls_ ? QStringLiteral("true") : QStringLiteral("false"))
                     .toUtf8());
    // The data directory named by data_path is created here, so it exists before prosodyctl or
    // prosody uses it.
    QDir().mkpath(path(QStringLiteral("data")));
    return true;
}

// The certificates come first because the configuration points at the certs directory. prosodyctl
// checks the configuration before launch, so a bad file fails with the tool's output. Because of
// the &&, restart() runs only after a passing check.
bool ProsodyServer::start() {
    if (!makeTestCertificates(path(QStringLiteral("certs")), certificateName_)) {
        ADD_FAILURE() << "could not make the prosody certificates";
        return false;
    }
    if (!writeConfig()) {
        ADD_FAILURE() << "could not write the prosody configuration";
        return false;
    }
    return runTool(QStringLiteral("prosodyctl"),
                   {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")),
                    QStringLiteral("check"), QStringLiteral("config")},
                   process_->workDir()) &&
           restart();
}

// Stops any running instance so it releases the port. writeConfig() is not called again, so the
// port, data and certificates stay the same. The wait is bounded by kListeningWaitMs because
// prosody can start slowly on a loaded machine.
bool ProsodyServer::restart() {
    stop();
    if (!process_->start()) {
        ADD_FAILURE() << "prosody did not start (is the prosody package installed?)";
        return false;
    }
    if (!process_->waitForListening(QHostAddress::LocalHost, port_, Transport::Tcp,
                                    kListeningWaitMs)) {
        ADD_FAILURE() << "prosody does not listen on port " << port_;
        return false;
    }
    return true;
}

// A server that is not running, including one never started, counts as stopped. Otherwise it gets
// a 3 s grace period before SIGKILL.
bool ProsodyServer::stop() {
    if (!process_->isRunning())
        return true;
    process_->stop(3000);
    return !process_->isRunning();
}

// Uses the same configuration file, so the account lands in this server's own data directory under
// kDomain. `user` is the local part only.
bool ProsodyServer::registerUser(const QString& user, const QString& password) {
    return runTool(QStringLiteral("prosodyctl"),
                   {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")),
                    QStringLiteral("register"), user, QString::fromLatin1(kDomain), password},
                   process_->workDir());
}
