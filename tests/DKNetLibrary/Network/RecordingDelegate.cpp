// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingDelegate.h"

#include <QTest>

// The result is appended before onResult runs, so a callback that reads results or waits on them
// already sees this one.
void RecordingDelegate::callBackWithConnectID(int connectID, const QVariant& data, int netState) {
    const NetResult result{connectID, data, netState};
    results.append(result);
    if (onResult)
        onResult(result); // a copy: the callback may add results
}

void RecordingDelegate::getRequestHeaderWithConnectID(int, int statusCode,
                                                      const QVariantMap& header) {
    statusCodes.append(statusCode);
    headers.append(header);
}

void RecordingDelegate::receiveData(const QByteArray& wholeBufferSoFar, int) {
    buffers.append(wholeBufferSoFar);
}

// QTest::qWaitFor keeps processing events until the check passes or timeoutMs runs out. A count of
// 0 or less passes at once.
bool RecordingDelegate::waitForResults(int count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return results.size() >= count; }, timeoutMs);
}

// Each value is taken from results in arrival order, so index i here matches results[i].
QList<int> RecordingDelegate::states() const {
    QList<int> out;
    for (const NetResult& result : results)
        out.append(result.netState);
    return out;
}

QList<int> RecordingDelegate::connectIDs() const {
    QList<int> out;
    for (const NetResult& result : results)
        out.append(result.connectID);
    return out;
}
