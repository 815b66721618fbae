// SPDX-License-Identifier: GPL-3.0-or-later
// The address book's logging category (dkvoip.addressbook).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAddressBook)
