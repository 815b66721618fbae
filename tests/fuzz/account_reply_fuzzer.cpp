// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the account-service reply reader: the reply text as the client decodes it
// (strict UTF-8, null when invalid) read as a result code and as both reply models.
#include "FuzzSupport.h"
#include "VuDOZAD/HTTPResultParser.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString reply = decoder.decode(fuzz::bytes(data, size));
    if (decoder.hasError())
        reply = QString();

    const int code = HTTPResultParser::parseResponse(reply);
    const auto user = HTTPResultParser::parseUserInfoResponse(reply);
    const auto plans = HTTPResultParser::parseWareInfoResponse(reply);
    if (user && user->resultCode() != code)
        fuzz::fail("the user model carries the reply's result code");
    if (plans && code != 1)
        fuzz::fail("a plan model only for result 1");
    return 0;
}
