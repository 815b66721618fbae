// SPDX-License-Identifier: GPL-3.0-or-later
// The logging category of the local data stores: call history and address book (dkvoip.data).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcData)
