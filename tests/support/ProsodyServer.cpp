// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProsodyServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
constexpr int kStepTimeoutMs = 20000;
} // namespace

ProsodyServer::ProsodyServer(const QString& certificateName)
    : certificateName_(certificateName),
      process_(std::make_unique<PeerProcess>(
          QStringLiteral("prosody"), QStringList{QStringLiteral("-F"), QStringLiteral("--config"),
                                                 QStringLiteral("prosody.cfg.lua")})) {}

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

bool ProsodyServer::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(process_->workDir());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForStarted() && process.waitForFinished(kStepTimeoutMs);
    if (!finished)
        process.kill();
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    ADD_FAILURE() << qPrintable(program) << ' ' << qPrintable(arguments.join(' ')) << " failed:\n"
                  << process.readAll().constData();
    return false;
}

bool ProsodyServer::makeCertificates() {
    const QString dir = path(QStringLiteral("certs"));
    QDir().mkpath(dir);
    const auto file = [&](const char* name) { return dir + QLatin1Char('/') + name; };
    QFile ext(file("ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write(QStringLiteral("subjectAltName=DNS:%1,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                             "extendedKeyUsage=serverAuth\n")
                  .arg(certificateName_)
                  .toUtf8());
    ext.close();
    const QStringList ecKey{
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const QString openssl = QStringLiteral("openssl");
    return run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                            QStringList{QStringLiteral("-days"), QStringLiteral("2"),
                                        QStringLiteral("-subj"), QStringLiteral("/CN=Test CA"),
                                        QStringLiteral("-keyout"), file("ca.key"),
                                        QStringLiteral("-out"), file("ca.crt")}) &&
           run(openssl,
               QStringList{QStringLiteral("req")} + ecKey +
                   QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=") + certificateName_,
                               QStringLiteral("-keyout"), file("server.key"),
                               QStringLiteral("-out"), file("server.csr")}) &&
           run(openssl,
               {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                file("server.csr"), QStringLiteral("-CA"), file("ca.crt"), QStringLiteral("-CAkey"),
                file("ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-extfile"), file("ext.cnf"),
                QStringLiteral("-out"), file("server.crt")}) &&
           QFile::setPermissions(file("server.key"), QFile::ReadOwner | QFile::WriteOwner);
}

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
                                "modules_enabled = { \"roster\"; \"saslauth\"; \"tls\"; \"disco\"; "
                                "\"ping\"; \"presence\"; \"posix\" }\n"
                                "modules_disabled = { \"s2s\"; \"offline\" }\n"
                                "authentication = \"internal_hashed\"\n"
                                "storage = \"internal\"\n"
                                "allow_registration = false\n"
                                "c2s_require_encryption = true\n"
                                "certificates = \"%1/certs\"\n"
                                "VirtualHost \"%3\"\n"
                                "  ssl = { key = \"%1/certs/server.key\"; "
                                "certificate = \"%1/certs/server.crt\" }\n")
                     .arg(dir)
                     .arg(port_)
                     .arg(QString::fromLatin1(kDomain))
                     .toUtf8());
    QDir().mkpath(path(QStringLiteral("data")));
    return true;
}

bool ProsodyServer::start() {
    if (!makeCertificates()) {
        ADD_FAILURE() << "could not make the prosody certificates";
        return false;
    }
    if (!writeConfig()) {
        ADD_FAILURE() << "could not write the prosody configuration";
        return false;
    }
    return run(QStringLiteral("prosodyctl"),
               {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")),
                QStringLiteral("check"), QStringLiteral("config")}) &&
           restart();
}

bool ProsodyServer::restart() {
    stop();
    if (!process_->start()) {
        ADD_FAILURE() << "prosody did not start (is the prosody package installed?)";
        return false;
    }
    if (!process_->waitForListening(QHostAddress::LocalHost, port_, Transport::Tcp)) {
        ADD_FAILURE() << "prosody does not listen on port " << port_;
        return false;
    }
    return true;
}

bool ProsodyServer::stop() {
    if (!process_->isRunning())
        return true;
    process_->stop(3000);
    return !process_->isRunning();
}

bool ProsodyServer::registerUser(const QString& user, const QString& password) {
    return run(QStringLiteral("prosodyctl"),
               {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")),
                QStringLiteral("register"), user, QString::fromLatin1(kDomain), password});
}
