// SPDX-License-Identifier: GPL-3.0-or-later
// The whole loopback world of an end-to-end test, composed by tools/standins/env.py in a
// temporary folder on the address triple SipTestNet gives: stand-ins, prosody, the SIP server
// (or relay -> kamailio -> SIP server), deployment file, settings and address book. Reads
// env.json; talks to the SIP server's control port; takes everything down when it goes and
// prints the logs' tails when the test failed. Test thread.
#pragma once

#include "support/SipTestNet.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

struct StandinEnvOptions {
    bool kamailio = false;
    bool storedAccount = false;
    QString soundDevice = QStringLiteral("null");
    QString seed = QString(); // a seed file other than the demo one
};

class StandinEnv {
public:
    explicit StandinEnv(StandinEnvOptions options = {});
    ~StandinEnv(); // down(); on a failed test the logs' tails, and the folder is kept
    StandinEnv(const StandinEnv&) = delete;
    StandinEnv& operator=(const StandinEnv&) = delete;

    bool up();   // false (with a test failure naming the part) when a part did not come up
    bool down(); // every process stopped; false when env.py down failed

    QString dir() const { return dir_.path(); }
    QJsonObject json() const { return env_; } // the whole env.json
    QString envFile() const { return dir() + QStringLiteral("/env.json"); }
    QString deploymentFile() const { return file(QStringLiteral("deployment")); }
    QString settingsFile() const { return file(QStringLiteral("settings")); }
    QString configHome() const { return file(QStringLiteral("config")); }
    QString dataHome() const { return file(QStringLiteral("data")); }
    QString logsDir() const { return file(QStringLiteral("logs")); }
    QString vcardDir() const { return file(QStringLiteral("vcards")); }
    QString caFile() const { return file(QStringLiteral("ca")); }

    QString sipPrimary() const { return part(QStringLiteral("sip"), QStringLiteral("primary")); }
    QString sipBackup() const { return part(QStringLiteral("sip"), QStringLiteral("backup")); }
    QString sipServerLog() const {
        return part(QStringLiteral("sip"), QStringLiteral("server_log"));
    }
    quint16 sipControlPort() const { return port(QStringLiteral("sip"), "control_port"); }
    quint16 xmppPort() const { return port(QStringLiteral("xmpp"), "port"); }
    QString demoPhone() const { return part(QStringLiteral("demo"), QStringLiteral("phone")); }
    QString demoPassword() const {
        return part(QStringLiteral("demo"), QStringLiteral("password"));
    }
    QString demoNumber() const { return part(QStringLiteral("demo"), QStringLiteral("number")); }
    QString demoUid() const { return part(QStringLiteral("demo"), QStringLiteral("uid")); }
    // The pid of a part ("sip_server", "prosody", ...), 0 when it has none.
    qint64 pid(const QString& name) const;

    // One control line to the SIP server and its reply; {"ok": false, "error": ...} when the
    // server did not answer within `timeoutMs`.
    QJsonObject sipControl(const QJsonObject& command, int timeoutMs = 5000) const;
    // tools/standins/xmpp_kick.py against this run: true once its session started.
    bool kick() const;
    // The last `lines` lines of D/logs/<name>.log.
    QString logTail(const QString& name, int lines = 40) const;

    // env.py itself, for tests of its own behaviour.
    static QString envScript();
    static QString demoSeed();

private:
    QString file(const QString& key) const;
    QString part(const QString& section, const QString& key) const;
    quint16 port(const QString& section, const char* key) const;
    void printLogTails() const;

    StandinEnvOptions options_;
    QTemporaryDir dir_;
    SipTestNet net_;
    QJsonObject env_;
    bool upCalled_ = false;
};
