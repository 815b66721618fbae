// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of one request of the network library, reported with every result.
#pragma once

// There is no 3; the HTTP status decides none of these.
enum NetState {
    NetStateSuccess = 0,    // parsed body, or the URL type's cached dictionary
    NetStateFailed = 1,     // connection failed (refused server trust included); no data
    NetStateTimeout = 2,    // the request's own timer ran out; no data
    NetStateParseError = 4, // body is no document of its data type; the raw bytes
    NetStateRemoved = 5,    // force-stopped by a removal; no data
    NetStateRawData = 6,    // no parse wanted, or a data type other than XML and JSON; raw bytes
};
