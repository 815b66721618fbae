// SPDX-License-Identifier: GPL-3.0-or-later
// Reachability a test decides, per host or for all hosts; records the hosts asked about.
// Thread-safe.
#pragma once

#include "Platform/Reachability/Reachability.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

class FakeReachability : public platform::Reachability {
public:
    explicit FakeReachability(bool reachable = true) : default_(reachable) {}

    bool canConnectTo(const QString& host) override;

    void setReachable(bool reachable);                      // every host not set on its own
    void setReachable(const QString& host, bool reachable); // this host
    QStringList askedHosts() const;

private:
    mutable QMutex mutex_;
    bool default_;
    QHash<QString, bool> hosts_;
    QStringList asked_;
};
