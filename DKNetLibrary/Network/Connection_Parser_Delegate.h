// SPDX-License-Identifier: GPL-3.0-or-later
// What a requester of the network library is told about its request; every operation is
// optional (empty default body). Called on the main thread.
#pragma once

#include <QByteArray>
#include <QVariant>
#include <functional>

class Connection_Parser_Delegate {
public:
    virtual ~Connection_Parser_Delegate() = default;

    // The result, once per request, right after the completion block.
    virtual void callBackWithConnectID(int connectID, const QVariant& data, int netState) {
        Q_UNUSED(connectID);
        Q_UNUSED(data);
        Q_UNUSED(netState);
    }
    // The final response's status and all header fields (network requests only).
    virtual void getRequestHeaderWithConnectID(int connectID, int statusCode,
                                               const QVariantMap& header) {
        Q_UNUSED(connectID);
        Q_UNUSED(statusCode);
        Q_UNUSED(header);
    }
    // After each received piece: the whole body received so far.
    virtual void receiveData(const QByteArray& wholeBufferSoFar, int connectID) {
        Q_UNUSED(wholeBufferSoFar);
        Q_UNUSED(connectID);
    }
};

// The completion block: (net state, data).
using NetFinishBlock = std::function<void(int netState, const QVariant& data)>;
