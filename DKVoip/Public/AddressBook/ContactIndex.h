// SPDX-License-Identifier: GPL-3.0-or-later
// Where the address-book model files its contacts for search. Main thread.
#pragma once

#include <QString>
#include <QStringList>

class ContactIndex {
public:
    virtual ~ContactIndex() = default;

    virtual void AddContact(int recordId, const QString& name, const QStringList& phones) = 0;
    virtual void ReplaceContact(int recordId, const QString& name, const QStringList& phones) = 0;
    virtual void DeleteContact(int recordId) = 0;
    // After the contacts of a load or reload were filed: time to make what searches need.
    virtual void ContactsFiled() {}
};
