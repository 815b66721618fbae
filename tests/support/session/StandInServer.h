// SPDX-License-Identifier: GPL-3.0-or-later
// One of the maker's stand-in servers (tools/standins/maker_web.py or reward.py) started for a
// test on 127.0.0.1 and a free port, with its JSON request log in its own folder. Test thread.
#pragma once

#include "support/PeerProcess.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <memory>

class StandInServer {
public:
    // `script` is a file name under tools/standins/; `arguments` come after the common ones.
    StandInServer(const QString& script, const QStringList& arguments);
    // reward.py with the given channel keys (channel code -> key text).
    static std::unique_ptr<StandInServer> reward(const QVariantMap& keys,
                                                 const QStringList& extra = {});
    static std::unique_ptr<StandInServer> makerWeb(const QString& root = {});

    bool isReady() const { return port_ != 0; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    QString workDir() const { return process_.workDir(); }
    QList<QJsonObject> requests() const; // the log so far, one object per request
    // Waits, processing this thread's events, until the log holds `count` requests.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

private:
    PeerProcess process_;
    quint16 port_ = 0;
};
