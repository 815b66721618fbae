// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the machine is online: QNetworkInformation's default backend, else its glib backend,
// else polling the interfaces every 5 s. Main thread.
#pragma once

#include <QObject>

namespace platform {

class NetworkStatus : public QObject {
    Q_OBJECT
public:
    static NetworkStatus& shared();
    virtual bool isOnline() const = 0; // Online or Site

signals:
    void onlineChanged(bool online);

protected:
    using QObject::QObject;
};

} // namespace platform
