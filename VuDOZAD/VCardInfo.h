// SPDX-License-Identifier: GPL-3.0-or-later
// A contact card of the presence service: a plain value, any thread.
#pragma once

#include <QByteArray>
#include <QString>

// Both flags start false, and every text and the photo bytes start empty.
class VCardInfo {
public:
    bool bAutoRoster() const { return bAutoRoster_; }
    void setBAutoRoster(bool value) { bAutoRoster_ = value; }
    bool bAutoSMS() const { return bAutoSMS_; }
    void setBAutoSMS(bool value) { bAutoSMS_ = value; }
    const QString& strNickName() const { return strNickName_; }
    void setStrNickName(const QString& value) { strNickName_ = value; }
    const QByteArray& photoData() const { return photoData_; }
    void setPhotoData(const QByteArray& value) { photoData_ = value; }
    const QString& strEmail() const { return strEmail_; }
    void setStrEmail(const QString& value) { strEmail_ = value; }
    const QString& strRegPhone() const { return strRegPhone_; }
    void setStrRegPhone(const QString& value) { strRegPhone_ = value; }
    const QString& strMood() const { return strMood_; }
    void setStrMood(const QString& value) { strMood_ = value; }

private:
    // The setters store whatever they are given, with no checks, so empty values are kept as they
    // are.
    bool bAutoRoster_ = false;
    bool bAutoSMS_ = false;
    QString strNickName_;
    QByteArray photoData_;
    QString strEmail_;
    QString strRegPhone_;
    QString strMood_;
};
