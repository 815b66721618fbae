// SPDX-License-Identifier: GPL-3.0-or-later
// Texts describing this client and device, and the places it keeps files.
#include "VuDOZAD/VoIPUtil.h"

#include "Platform/Device/DeviceIdProvider.h"
#include "Platform/Device/DeviceInfo.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kBanner = QStringLiteral("VuDOZAD For iOS V1.0.1.702");

// The system version read as a number the way a text's floatValue reads it: its leading
// decimal number, 0 when there is none.
double systemVersionNumber() {
    static const QRegularExpression leading(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match =
        leading.match(platform::DeviceInfo::shared().systemVersion());
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace

QString VoIPUtil::getClientInfo() {
    const platform::DeviceInfo& device = platform::DeviceInfo::shared();
    return kBanner + u'@' + device.model() + QStringLiteral(" iOS ") + device.systemVersion();
}

QString VoIPUtil::getDevID() {
    platform::DeviceIdProvider& provider = platform::DeviceIdProvider::shared();
    QString first = provider.deviceId();
    if (!isEmpty(first))
        return first;
    return provider.deviceId();
}

QString VoIPUtil::getDevInfo() {
    const platform::DeviceInfo& device = platform::DeviceInfo::shared();
    return device.model() + QStringLiteral(" iOS ") + device.systemVersion() + u'*' + getDevID();
}

bool VoIPUtil::systemBeforeSeven() {
    return systemVersionNumber() < 7;
}

bool VoIPUtil::systemBeforeFive() {
    return systemVersionNumber() < 5;
}

QString VoIPUtil::documentFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString VoIPUtil::bundleFolder() {
    return QCoreApplication::applicationDirPath();
}
