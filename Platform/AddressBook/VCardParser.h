// SPDX-License-Identifier: GPL-3.0-or-later
// Reads vCard 2.1, 3.0 and 4.0 text into the fields the address book uses. Every value is data;
// a malformed, over-long or binary part is skipped with a warning naming the source and line.
// Any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

struct VCard {
    QString uid;
    QString firstName;    // from N, else FN when N has no name
    QString lastName;     // from N
    QString organization; // first component of ORG
    QStringList phones;   // every TEL value, in order
    int line = 0;         // line of its BEGIN
};

class VCardParser {
public:
    static constexpr qsizetype kMaxLineBytes = 64 * 1024; // after unfolding

    // `source` names the input in warnings (the file name).
    static QList<VCard> parse(const QByteArray& bytes, const QString& source);
};

} // namespace platform
