// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/AddressBook/AddressBook.h"

#include "Platform/AddressBook/VCardDirectoryAddressBook.h"

namespace platform {

// Always the vCard-directory book; a null handle comes only from its own create.
std::unique_ptr<AddressBook> AddressBook::create() {
    return VCardDirectoryAddressBook::create();
}

} // namespace platform
