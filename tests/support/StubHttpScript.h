// SPDX-License-Identifier: GPL-3.0-or-later
// StubHttpServer's shared state: the scripted replies and the recorded requests. Thread-safe
// (the test's thread scripts and reads, the server's thread answers and records).
#pragma once

#include "support/StubHttpTypes.h"

#include <QHash>
#include <QMutex>

class StubHttpScript {
public:
    void setReply(const QByteArray& method, const QString& path, const StubReply& reply);
    // Records `request` and gives its reply: method and path, else any method, else 404.
    StubReply answer(const StubRequest& request);

    QList<StubRequest> requests() const;
    int hits(const QString& path) const;

private:
    mutable QMutex mutex_;
    QHash<QString, StubReply> replies_; // "METHOD path"
    QList<StubRequest> requests_;
    QHash<QString, int> hits_;
};
