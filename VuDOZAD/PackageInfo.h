// SPDX-License-Identifier: GPL-3.0-or-later
// One calling plan of the user, as the account service lists it. A plain value; any thread.
#pragma once

#include <QString>

class PackageInfo {
public:
    const QString& strName() const { return strName_; }
    void setStrName(const QString& name) { strName_ = name; }
    const QString& strTime() const { return strTime_; }
    void setStrTime(const QString& time) { strTime_ = time; }
    const QString& strExpireDate() const { return strExpireDate_; }
    void setStrExpireDate(const QString& date) { strExpireDate_ = date; }

private:
    QString strName_;
    QString strTime_;       // the plan's time text, as the service writes it
    QString strExpireDate_; // "yyyy-MM-dd" in the device's time zone
};
