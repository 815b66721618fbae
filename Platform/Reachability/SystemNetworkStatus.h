// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's online state from QNetworkInformation (the default backend, else glib), or, when
// neither loads, from polling the interfaces every 5 s. Main thread.
#pragma once

#include "Platform/Reachability/NetworkStatus.h"

#include <QTimer>

namespace platform {

class SystemNetworkStatus : public NetworkStatus {
    Q_OBJECT
public:
    explicit SystemNetworkStatus(QObject* parent = nullptr);
    bool isOnline() const override;

private:
    void update(bool online);
    bool online_ = false;
    QTimer poll_;
};

} // namespace platform
