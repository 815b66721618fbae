// SPDX-License-Identifier: GPL-3.0-or-later
// What a network-library test stands on: its own "Urls" in a temporary bundle directory, its own
// deployment file, a recorded network activity indicator, and a request queue built on them and
// installed as the shared one. Test thread.
#pragma once

#include "DKNetLibrary/Network/NetController.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/NetworkActivityIndicator.h"
#include "Platform/Foundation/Shared.h"

#include <QList>
#include <QTemporaryDir>
#include <memory>

class NetTestEnvironment {
public:
    // `urls` replaces keys of defaultUrls(); `deployment` is the whole deployment file.
    explicit NetTestEnvironment(const QVariantMap& urls = {}, const QVariantMap& deployment = {});
    ~NetTestEnvironment(); // drops the queue and runs the deferred deletions it left

    // Debug on, XML by default, indicator driven, parallelCount 2, requestTimeout 1, "prd".
    static QVariantMap defaultUrls();

    NetController& net() { return *net_; }
    platform::NetworkActivityIndicator& indicator() { return indicator_; }
    QList<bool> indicatorChanges() const { return changes_; }
    QString writeFile(const QString& name, const QByteArray& bytes) const; // in the temp dir
    void writeRawUrls(const QByteArray& bytes); // replaces Urls.plist, before makeQueue()
    void makeQueue();                           // a new queue on the files as they are now

private:
    QTemporaryDir dir_;
    std::unique_ptr<platform::Deployment> deployment_;
    std::unique_ptr<platform::ScopedShared<platform::Deployment>> deploymentScope_;
    platform::NetworkActivityIndicator indicator_;
    platform::ScopedShared<platform::NetworkActivityIndicator> indicatorScope_{indicator_};
    QList<bool> changes_;
    std::unique_ptr<platform::ScopedShared<NetController>> netScope_;
    std::unique_ptr<NetController> net_;
};
