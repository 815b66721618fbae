// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/SystemNetworkStatus.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Reachability/Reachability.h"

#include <QNetworkInformation>

namespace platform {

namespace {

constexpr int kPollIntervalMs = 5000;

// Every other value (Local, Disconnected, Unknown) counts as offline.
bool isOnline(QNetworkInformation::Reachability reachability) {
    return reachability == QNetworkInformation::Reachability::Online ||
           reachability == QNetworkInformation::Reachability::Site;
}

// The default backend needs NetworkManager; the glib one works without it.
QNetworkInformation* loadNetworkInformation() {
    // The glib backend is tried only when the default one fails to load; instance() then returns
    // whichever backend did load.
    if (QNetworkInformation::loadDefaultBackend() ||
        QNetworkInformation::loadBackendByName(u"glib"))
        return QNetworkInformation::instance();
    return nullptr;
}

} // namespace

SystemNetworkStatus::SystemNetworkStatus(QObject* parent) : NetworkStatus(parent) {
    if (QNetworkInformation* information = loadNetworkInformation()) {
        qCDebug(lcNetwork) << "network state from the" << information->backendName() << "backend";
        // Seeded from the backend's current value, because reachabilityChanged only signals later
        // changes.
        online_ = platform::isOnline(information->reachability());
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    // Goes through update(), so a repeated value emits nothing.
                    update(platform::isOnline(reachability));
                });
        // In this branch the poll timer is never started.
        return;
    }
    qCInfo(lcNetwork) << "no network information backend; polling the interfaces every"
                      << kPollIntervalMs / 1000 << "s";
    // Checked synchronously, so isOnline() is meaningful at once; the first poll fires 5 s later.
    online_ = hasOnlineInterface();
    poll_.setInterval(kPollIntervalMs);
    connect(&poll_, &QTimer::timeout, this, [this] { update(hasOnlineInterface()); });
    poll_.start();
}

bool SystemNetworkStatus::isOnline() const {
    return online_;
}

void SystemNetworkStatus::update(bool online) {
    // Duplicates are dropped. For example, two polls in a row that both find an online interface
    // emit once.
    if (online == online_)
        return;
    online_ = online;
    qCInfo(lcNetwork) << (online ? "network online" : "network offline");
    emit onlineChanged(online);
}

} // namespace platform
