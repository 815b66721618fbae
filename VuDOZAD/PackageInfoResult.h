// SPDX-License-Identifier: GPL-3.0-or-later
// The user's free and paid minutes and calling plans. A plain value; any thread.
#pragma once

#include "VuDOZAD/PackageInfo.h"

#include <QList>
#include <QString>

// Each field is set one by one through its setter; the plan lists can also be filled in place
// through the non-const accessors.
class PackageInfoResult {
public:
    int resultCode() const { return resultCode_; }
    void setResultCode(int code) { resultCode_ = code; }
    const QString& strFreeMinute() const { return strFreeMinute_; }
    void setStrFreeMinute(const QString& minutes) { strFreeMinute_ = minutes; }
    const QString& strPayMinute() const { return strPayMinute_; }
    void setStrPayMinute(const QString& minutes) { strPayMinute_ = minutes; }
    const QList<PackageInfo>& freeArray() const { return freeArray_; }
    // The non-const overload returns the stored list itself, so callers can append plans in place.
    QList<PackageInfo>& freeArray() { return freeArray_; }
    void setFreeArray(const QList<PackageInfo>& plans) { freeArray_ = plans; }
    const QList<PackageInfo>& payArray() const { return payArray_; }
    QList<PackageInfo>& payArray() { return payArray_; }
    void setPayArray(const QList<PackageInfo>& plans) { payArray_ = plans; }

private:
    // Zero until setResultCode is called; the minute texts start null and both lists start empty.
    int resultCode_ = 0;
    QString strFreeMinute_;
    QString strPayMinute_;
    QList<PackageInfo> freeArray_;
    QList<PackageInfo> payArray_;
};
