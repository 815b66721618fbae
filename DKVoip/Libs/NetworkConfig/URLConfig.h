// SPDX-License-Identifier: GPL-3.0-or-later
// The application's server-environment table: the active environment and the request addresses
// by URL type and environment. Hosts are deployment settings; schemes, paths and the mock
// server's port are fixed. Values are built anew on each call. Any thread.
#pragma once

#include "DKNetLibrary/Network/EnvironmentTable.h"

#include <QVariant>
#include <memory>

class URLConfig {
public:
    static int environmentIndex();        // 2, "prd"
    static QVariantMap environmentInfo(); // {"servers": [...], "environments": [...]}
    static QVariantMap configURL();       // URL type -> addresses and request options
    // The table in the form the request queue takes (NetController::setEnvironmentTable).
    static std::shared_ptr<const EnvironmentTable> table();
};
