// SPDX-License-Identifier: GPL-3.0-or-later
// A requester that records everything the network library tells it, in order. Test thread.
#pragma once

#include "DKNetLibrary/Network/Connection_Parser_Delegate.h"

#include <QList>
#include <QObject>
#include <functional>

struct NetResult {
    int connectID = 0;
    QVariant data;
    int netState = -1;
};

class RecordingDelegate : public QObject, public Connection_Parser_Delegate {
    Q_OBJECT
public:
    void callBackWithConnectID(int connectID, const QVariant& data, int netState) override;
    void getRequestHeaderWithConnectID(int connectID, int statusCode,
                                       const QVariantMap& header) override;
    void receiveData(const QByteArray& wholeBufferSoFar, int connectID) override;

    // Processes events until `count` results arrived (false after `timeoutMs`).
    bool waitForResults(int count, int timeoutMs = 10000) const;
    QList<int> states() const;
    QList<int> connectIDs() const;

    QList<NetResult> results;
    QList<QByteArray> buffers; // every whole buffer seen by receiveData
    QList<int> statusCodes;
    QList<QVariantMap> headers;
    std::function<void(const NetResult&)> onResult; // runs inside the result callback
};
