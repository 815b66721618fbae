// SPDX-License-Identifier: GPL-3.0-or-later
// The remaining-minutes look-up of the recents tab: the user's plans from the account
// service, by stored id or, without one, through a user look-up with number and password.
// getUserData blocks and runs on a worker; the caller reads the credentials on the main
// thread and passes them in. The password is never logged.
#pragma once

#include "VuDOZAD/PackageInfoResult.h"

#include <QString>
#include <QVariantList>
#include <optional>

struct MinutesInfo {
    QString minutes;      // "%d" of free plus paid minutes
    QString expireDate;   // of the first free plan, else the first paid one, else ""
    QVariantList dateArr; // one element: the names of the free plans
};

class MinutesFetch {
public:
    // Nothing unless the account service answers a package look-up with result code 1.
    static std::optional<MinutesInfo> getUserData(const QString& uid, const QString& number,
                                                  const QString& password);
    static MinutesInfo fromPackage(const PackageInfoResult& package);
};
