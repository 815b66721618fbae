// SPDX-License-Identifier: GPL-3.0-or-later
// A failed request's error: domain, code and description. A plain value; any thread.
#pragma once

#include <QString>

struct KXError {
    QString domain;
    int code = 0;
    QString description;

    bool operator==(const KXError&) const = default;
};
