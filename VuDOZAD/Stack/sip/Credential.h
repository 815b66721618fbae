// SPDX-License-Identifier: GPL-3.0-or-later
// One digest credential of an account. Value type.
#pragma once

#include <QByteArray>

namespace stack {

struct Credential {
    QByteArray realm = "*"; // "*" answers a challenge of any realm
    QByteArray scheme = "Digest";
    QByteArray username;
    QByteArray data; // the plain digest password
};

} // namespace stack
