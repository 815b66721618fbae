// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the vCard reader: any bytes, as a contacts file holds them.
#include "FuzzSupport.h"
#include "Platform/AddressBook/VCardParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    const QList<platform::VCard> cards =
        platform::VCardParser::parse(fuzz::bytes(data, size), QStringLiteral("fuzz.vcf"));
    for (const platform::VCard& card : cards) {
        if (card.line < 1)
            fuzz::fail("every card names the line of its BEGIN");
    }
    return 0;
}
