// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeStack.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/ua/MessageData.h"

// The account id is always 0, the only id isAccountValid accepts.
int FakeStack::addAccount(const stack::AccountConfig&, bool, std::atomic<int>& id) {
    id.store(0);
    return stack::Status::Success;
}

// Any id reports status 200.
int FakeStack::accountInfo(int id, stack::AccountInfo& info) {
    info = stack::AccountInfo{};
    info.id = id;
    info.status = 200;
    return stack::Status::Success;
}

// Slots are handed out from 1 upward, one new slot per call, under the lock.
int FakeStack::addPort(stack::MediaPort*, int* slot) {
    QMutexLocker locker(&mutex_);
    *slot = nextSlot_++;
    return stack::Status::Success;
}

// The call id is written before the hook runs, so the hook sees it. Without a hook the call
// succeeds.
int FakeStack::makeCall(int, const QByteArray& dest, std::atomic<int>& callId) {
    record("makeCall " + QString::fromUtf8(dest));
    callId.store(0);
    return onMakeCall ? onMakeCall() : stack::Status::Success;
}

// The call is recorded before the id is checked, so a rejected negative id still shows up in the
// records.
int FakeStack::hangupCall(int id, int code) {
    record(QStringLiteral("hangupCall %1 %2").arg(id).arg(code));
    return id < 0 ? stack::Status::InvalidArgument : stack::Status::Success;
}

int FakeStack::answerCall(int id, int code) {
    record(QStringLiteral("answerCall %1 %2").arg(id).arg(code));
    return id < 0 ? stack::Status::InvalidArgument : stack::Status::Success;
}

// Copies the info set by the test under the lock and overwrites its id with the one asked for.
int FakeStack::callInfo(int id, stack::CallInfo& info) {
    QMutexLocker locker(&mutex_);
    info = info_;
    info.id = id;
    return stack::Status::Success;
}

// Records "method id content-type body". For an INFO request on call 0 the line starts with "INFO
// 0", followed by the content type and the body.
int FakeStack::sendCallRequest(int id, const QByteArray& method, const stack::MessageData& data) {
    record(QStringLiteral("%1 %2 %3 %4")
               .arg(QString::fromLatin1(method))
               .arg(id)
               .arg(QString::fromLatin1(data.contentType), QString::fromLatin1(data.body)));
    return id < 0 ? stack::Status::InvalidArgument : stack::Status::Success;
}

int FakeStack::connect(int source, int sink) {
    record(QStringLiteral("connect %1 %2").arg(source).arg(sink));
    return stack::Status::Success;
}

int FakeStack::disconnect(int source, int sink) {
    record(QStringLiteral("disconnect %1 %2").arg(source).arg(sink));
    return stack::Status::Success;
}

int FakeStack::adjustRxLevel(int slot, float level) {
    record(QStringLiteral("rxLevel %1 %2").arg(slot).arg(level));
    return stack::Status::Success;
}

int FakeStack::adjustTxLevel(int slot, float level) {
    record(QStringLiteral("txLevel %1 %2").arg(slot).arg(level));
    return stack::Status::Success;
}

void FakeStack::setInfo(const stack::CallInfo& info) {
    QMutexLocker locker(&mutex_);
    info_ = info;
}

// Returns a copy taken under the lock, so a test can read it while calls keep recording.
QStringList FakeStack::records() const {
    QMutexLocker locker(&mutex_);
    return records_;
}

void FakeStack::clearRecords() {
    QMutexLocker locker(&mutex_);
    records_.clear();
}

// record takes the lock itself. No method in this file calls it while already holding mutex_,
// which matters because QMutex is not recursive.
void FakeStack::record(const QString& line) {
    QMutexLocker locker(&mutex_);
    records_.append(line);
}
