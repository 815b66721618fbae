// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPConfig.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/UserDefaults.h"
#include "VuDOZAD/XMPPLog.h"

namespace {

// Keys in user defaults.
const QString kTLSPolicy = QStringLiteral("XMPP/TLSPolicy");
const QString kPingInterval = QStringLiteral("XMPP/PingInterval");
const QString kPingTimeout = QStringLiteral("XMPP/PingTimeout");
const QString kReconnectDelay = QStringLiteral("XMPP/ReconnectDelay");
const QString kReconnectInterval = QStringLiteral("XMPP/ReconnectInterval");

// A positive number of seconds, else `fallback` with a warning.
double seconds(const platform::UserDefaults& defaults, const QString& key, double fallback) {
    bool ok = false;
    // A value that is not a number, or is zero or negative, gives the fallback and a warning. For
    // example, "abc" or -5 fall back, while "15" gives 15.0.
    const double value = defaults.value(key).toDouble(&ok);
    if (ok && value > 0)
        return value;
    qCWarning(lcXmpp) << key << "is not a positive number of seconds; using" << fallback;
    return fallback;
}

} // namespace

// Registers the struct's own initial values, so an unset key reads back as that value without a
// warning. The TLS policy is stored as the text "required".
void XMPPConfig::registerDefaults(platform::UserDefaults& defaults) {
    const XMPPConfig standard;
    defaults.registerDefaults({{kTLSPolicy, QStringLiteral("required")},
                               {kPingInterval, standard.pingInterval},
                               {kPingTimeout, standard.pingTimeout},
                               {kReconnectDelay, standard.reconnectDelay},
                               {kReconnectInterval, standard.reconnectInterval}});
}

XMPPConfig XMPPConfig::fromSettings(const platform::Deployment& deployment,
                                    const platform::UserDefaults& defaults) {
    XMPPConfig config;
    config.domain = deployment.string(QStringLiteral("xmpp.domain"));
    config.host = deployment.string(QStringLiteral("xmpp.host"));
    config.caFile = deployment.string(QStringLiteral("xmpp.caFile"));
    const QVariant port = deployment.value(QStringLiteral("xmpp.port"));
    // A missing port keeps 5222 quietly. Text, 0 or 70000 keep it with a warning.
    if (!port.isNull()) {
        bool ok = false;
        const int number = port.toInt(&ok);
        if (ok && number >= 1 && number <= 65535)
            config.port = quint16(number);
        else
            qCWarning(lcXmpp) << "xmpp.port is not a port number; using" << config.port;
    }

    // Only the exact text "optional" relaxes the policy. Any text other than "required" keeps
    // Required and logs a warning.
    const QString policy = defaults.stringForKey(kTLSPolicy);
    if (policy == QLatin1String("optional"))
        config.tlsPolicy = TLSPolicy::Optional;
    else if (policy != QLatin1String("required"))
        qCWarning(lcXmpp) << kTLSPolicy << "is neither \"required\" nor \"optional\"; using"
                          << "\"required\"";
    // Each fallback is the struct's own initial value.
    config.pingInterval = seconds(defaults, kPingInterval, config.pingInterval);
    config.pingTimeout = seconds(defaults, kPingTimeout, config.pingTimeout);
    config.reconnectDelay = seconds(defaults, kReconnectDelay, config.reconnectDelay);
    config.reconnectInterval = seconds(defaults, kReconnectInterval, config.reconnectInterval);
    return config;
}
