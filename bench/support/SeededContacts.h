// SPDX-License-Identifier: GPL-3.0-or-later
// A made-up address book for benchmarks: the same contacts on every run (fixed seed), Chinese
// names of one surname and one or two given characters, optionally every third one a Latin
// name, each with one or two eleven-digit mobile numbers. Any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct SeededContact {
    QString family;
    QString given;
    bool latin = false;
    QStringList phones;
    // "王芳" or "Tom Lee", as a plain list would spell it.
    QString fullName() const { return latin ? given + ' ' + family : family + given; }
};

std::vector<SeededContact> seededContacts(int count, bool withLatinNames);
