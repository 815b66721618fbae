// SPDX-License-Identifier: GPL-3.0-or-later
// What a composed run wrote into its env.json: the settings files the dialer reads, the log
// folder, the demo account and the SIP server's control port. Read once; any thread.
#pragma once

#include <QJsonObject>
#include <QString>

class RunEnvironment {
public:
    // Reads `envFile`; isValid() tells whether it held what a run needs (error() says what not).
    explicit RunEnvironment(const QString& envFile);

    bool isValid() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    QString dir() const { return json_.value("dir").toString(); }
    QString deploymentFile() const { return file("deployment"); }
    QString configHome() const { return file("config"); }
    QString dataHome() const { return file("data"); }
    QString logsDir() const { return file("logs"); }
    QString sipServerLog() const { return section("sip").value("server_log").toString(); }
    int sipControlPort() const { return section("sip").value("control_port").toInt(); }
    QString demoPhone() const { return section("demo").value("phone").toString(); }
    QString demoPassword() const { return section("demo").value("password").toString(); }
    QString demoNumber() const { return section("demo").value("number").toString(); }
    const QJsonObject& json() const { return json_; }

    // Points the dialer's settings (deployment file, settings and data folders) at this run.
    // Before anything reads them: they are read once, on first use.
    void exportSettings() const;

private:
    QJsonObject section(const char* name) const { return json_.value(name).toObject(); }
    QString file(const char* name) const { return section("files").value(name).toString(); }

    QJsonObject json_;
    QString error_;
};
