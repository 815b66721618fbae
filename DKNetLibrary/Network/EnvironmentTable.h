// SPDX-License-Identifier: GPL-3.0-or-later
// Which server environment the build talks to and the request addresses by URL type and
// environment. The application provides it and installs it in the request queue; the library
// reads it for every request it builds. Main thread.
#pragma once

#include <QVariant>

class EnvironmentTable {
public:
    virtual ~EnvironmentTable() = default;

    // Index of the active environment in environmentInfo()["environments"].
    virtual int environmentIndex() const = 0;
    // {"servers": [base address per environment], "environments": [environment names]}.
    virtual QVariantMap environmentInfo() const = 0;
    // URL type -> {environment name: address, "dataType", "noParser", "cache"}.
    virtual QVariantMap configURL() const = 0;
};
