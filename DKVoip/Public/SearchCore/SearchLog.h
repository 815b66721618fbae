// SPDX-License-Identifier: GPL-3.0-or-later
// The search index's logging category (dkvoip.search). Logged from the main thread.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSearch)
