// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's one-time configuration and the choice of SIP server (primary or backup, each
// at host:6061, resolved or its fixed fallback address).
#include "VuDOZAD/VoIPCore.h"

#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/UserDefaults.h"
#include "VuDOZAD/VoIPCoreSettings.h"
#include "VuDOZAD/VoIPUtil.h"

using namespace voipsettings;

namespace {

QString withPort(const QString& host) {
    return host + u':' + QString::number(kServerPort);
}

} // namespace

void VoIPCore::initConfig() {
    if (configOK.load())
        return;
    setServer(false);
    defaults_.registerDefaults(registeredDefaults());
    defaults_.synchronize();
    audio_.setRouteOverride(platform::AudioSession::RouteOverride::Speaker);
    configOK.store(true);
}

bool VoIPCore::serversConfigured() const {
    for (const char* key : {kPrimaryHost, kBackupHost, kPrimaryFallbackIP, kBackupFallbackIP}) {
        if (deployment_.string(QLatin1String(key)).isEmpty())
            return false; // the deployment file logs the missing key once, by name
    }
    return true;
}

void VoIPCore::setServer(bool toggle) {
    if (!serversConfigured())
        return;
    const QString primary = withPort(deployment_.string(kPrimaryHost));
    const QString backup = withPort(deployment_.string(kBackupHost));
    const QString current = defaults_.stringForKey(kSIPServerDomain);
    bool useBackup = current == backup;
    if (toggle) // failover: the backup or nothing becomes the primary, anything else the backup
        useBackup = !(current.isEmpty() || current == backup);
    const QString chosen = useBackup ? backup : primary;
    defaults_.setValue(kSIPServerDomain, chosen);
    QString address = VoIPUtil::getIPByDomain(chosen);
    if (address.isEmpty())
        address = withPort(deployment_.string(useBackup ? kBackupFallbackIP : kPrimaryFallbackIP));
    defaults_.setValue(kSIPServer, address);
    defaults_.synchronize();
}

QList<stack::HostPort> VoIPCore::allowedDestinations() const {
    QList<stack::HostPort> allowed;
    const auto add = [&allowed](const QString& hostPort) {
        const QString host = hostPort.section(u':', 0, 0);
        const quint16 port = quint16(hostPort.section(u':', 1, 1).toUInt());
        const stack::HostPort entry{host.toLatin1(), port ? port : quint16(kServerPort)};
        if (!host.isEmpty() && !allowed.contains(entry))
            allowed.append(entry);
    };
    add(defaults_.stringForKey(kSIPServer));
    add(withPort(deployment_.string(kPrimaryFallbackIP)));
    add(withPort(deployment_.string(kBackupFallbackIP)));
    // The other server, resolved now, so a failover's REGISTER may be answered too.
    const QString primary = withPort(deployment_.string(kPrimaryHost));
    const QString backup = withPort(deployment_.string(kBackupHost));
    const QString other = defaults_.stringForKey(kSIPServerDomain) == backup ? primary : backup;
    add(VoIPUtil::getIPByDomain(other));
    return allowed;
}
