// SPDX-License-Identifier: GPL-3.0-or-later
// Name resolution from a table a test fills; an unknown host fails (null). Records the hosts
// asked about. Thread-safe.
#pragma once

#include "Platform/Reachability/HostResolver.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

class FakeHostResolver : public platform::HostResolver {
public:
    QString firstIPv4(const QString& host) override;

    void setAddress(const QString& host, const QString& ipv4);
    QStringList askedHosts() const;

private:
    mutable QMutex mutex_;
    QHash<QString, QString> addresses_;
    QStringList asked_;
};
