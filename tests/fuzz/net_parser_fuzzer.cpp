// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the network library's response parser: the first byte picks the data type
// (XML, JSON or raw), the rest is the body. The completion runs exactly once, with success, a
// parse error carrying the body, or the raw body.
#include "DKNetLibrary/Network/NetState.h"
#include "DKNetLibrary/Network/ParserManager.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    if (size == 0)
        return 0;
    const int dataType = data[0] % 3;
    const QByteArray body = fuzz::bytes(data + 1, size - 1);
    int calls = 0;
    ParserManager::parserWithDate(body, dataType, [&](int state, const QVariant& result) {
        ++calls;
        const bool raw = state == NetStateRawData || state == NetStateParseError;
        if (raw && result.toByteArray() != body)
            fuzz::fail("a raw answer or a parse error carries the body");
        if (dataType == 2 && state != NetStateRawData)
            fuzz::fail("a raw data type is never parsed");
        if (dataType != 2 && state != NetStateSuccess && state != NetStateParseError)
            fuzz::fail("a parse ends in success or a parse error");
        if (dataType == 0 && state == NetStateSuccess && result.typeId() != QMetaType::QVariantMap)
            fuzz::fail("a parsed XML body is a dictionary");
    });
    if (calls != 1)
        fuzz::fail("the completion runs exactly once");
    return 0;
}
