// SPDX-License-Identifier: GPL-3.0-or-later
// The account service's answer to register-or-login and to a user look-up. A plain value;
// any thread.
#pragma once

#include <QString>

class UserInfoResult {
public:
    bool isNew() const { return isNew_; }
    void setIsNew(bool isNew) { isNew_ = isNew; }
    const QString& strNumber() const { return strNumber_; }
    void setStrNumber(const QString& number) { strNumber_ = number; }
    const QString& strPhone() const { return strPhone_; }
    void setStrPhone(const QString& phone) { strPhone_ = phone; }
    const QString& strUID() const { return strUID_; }
    void setStrUID(const QString& uid) { strUID_ = uid; }
    int resultCode() const { return resultCode_; }
    void setResultCode(int code) { resultCode_ = code; }

private:
    bool isNew_ = false;
    QString strNumber_; // the telephony account number (the SIP user name)
    QString strPhone_;  // the mobile number
    QString strUID_;
    int resultCode_ = 0;
};
