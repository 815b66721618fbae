// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the property-list reader: a document is read whole and salvaged entry by
// entry; whatever reads is written, and the written document must read back to a value that
// writes the same bytes again.
#include "FuzzSupport.h"
#include "Platform/Foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    const QByteArray document = fuzz::bytes(data, size);

    platform::PropertyListError salvageError;
    const QVariantMap salvaged =
        platform::PropertyList::readReadableEntries(document, &salvageError);

    platform::PropertyListError error;
    const QVariant root = platform::PropertyList::read(document, &error);
    if (root.isNull() == error.message.isEmpty())
        fuzz::fail("a read gives either a value or an error");

    for (const QVariant& value : {root, QVariant(salvaged)}) {
        if (value.isNull())
            continue;
        const QByteArray written = platform::PropertyList::write(value);
        platform::PropertyListError again;
        const QVariant reread = platform::PropertyList::read(written, &again);
        if (!again.message.isEmpty() || reread.isNull())
            fuzz::fail("a written document reads back");
        if (platform::PropertyList::write(reread) != written)
            fuzz::fail("a written document reads back to the same value");
    }
    return 0;
}
