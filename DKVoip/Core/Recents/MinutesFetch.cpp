// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/MinutesFetch.h"

#include "Platform/Foundation/Text.h"

#include "VuDOZAD/AccountService.h"

#include <QStringList>
#include <limits>

// When `uid` is non-empty it is used as the id directly and `number` and `password` go unused.
// Only an empty `uid` triggers the user look-up, and that look-up must answer with result code 1
// before its UID is used.
std::optional<MinutesInfo> MinutesFetch::getUserData(const QString& uid, const QString& number,
                                                     const QString& password) {
    AccountService& service = AccountService::shared();
    QString id = uid;
    if (id.isEmpty()) {
        const std::optional<UserInfoResult> user = service.getUserInfo(number, password);
        if (!user || user->resultCode() != 1)
            return std::nullopt;
        id = user->strUID();
    }
    // A package answer that is missing, or has any result code other than 1, gives nothing, even
    // when the user look-up succeeded.
    const std::optional<PackageInfoResult> package = service.getPackageInfo(id);
    if (!package || package->resultCode() != 1)
        return std::nullopt;
    return fromPackage(*package);
}

MinutesInfo MinutesFetch::fromPackage(const PackageInfoResult& package) {
    MinutesInfo info;
    // Both values are widened to 64 bits before adding, so two large ints cannot overflow. The sum
    // is then clamped to the int range. For example, free "30" and paid "15" give "45".
    const qint64 sum = qint64(platform::intValue(package.strFreeMinute())) +
                       qint64(platform::intValue(package.strPayMinute()));
    info.minutes = QString::number(
        std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    QStringList names;
    for (const PackageInfo& plan : package.freeArray())
        names << plan.strName();
    // The list is wrapped as a single QVariant, so dateArr always has exactly one element, even
    // when there are no free plans.
    info.dateArr = QVariantList{QVariant(names)};
    if (!package.freeArray().isEmpty())
        info.expireDate = package.freeArray().front().strExpireDate();
    else if (!package.payArray().isEmpty())
        info.expireDate = package.payArray().front().strExpireDate();
    else
        info.expireDate = QStringLiteral("");
    return info;
}
