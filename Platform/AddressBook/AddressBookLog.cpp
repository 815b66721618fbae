// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/AddressBook/AddressBookLog.h"

// The single definition behind the header's declaration, shared by every address-book file.
Q_LOGGING_CATEGORY(lcAddressBook, "dkvoip.addressbook")
