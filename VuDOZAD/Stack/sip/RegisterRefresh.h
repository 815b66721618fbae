// SPDX-License-Identifier: GPL-3.0-or-later
// The last REGISTER a registrar accepted and the bytes it went out as, kept by its
// registration client so that a refresh sends it again with a new CSeq, Via branch and digest
// answers: only those lines are printed anew and spliced into the kept bytes, each checked
// as it enters (one line per value: no CR, LF or NUL inside), instead of building, printing
// and parsing back the whole request. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/HostPort.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"

#include <QByteArray>
#include <QList>
#include <memory>

namespace stack {

class AuthClient;

class RegisterRefresh {
public:
    // Keeps a copy of `request`, sent as `printed` (which passed the endpoint's checks), with
    // the Allow values it carries.
    void keep(const SipMessage& request, const QByteArray& printed, const QList<QByteArray>& allow);
    void clear();
    bool isEmpty() const { return !request_; }
    const SipMessage* request() const { return request_.get(); }

    // The kept request with CSeq `cseq`, a Via branch `branch` and the answers `auth` gives
    // from memory for `destination`, and in `printed` the bytes print() would give for it.
    // Null when nothing is kept, the Allow values changed, or a line cannot be spliced (a
    // different number of answers, a value that would not stay on its line): then the
    // refresh is built whole.
    std::unique_ptr<SipMessage> next(int cseq, const QByteArray& branch, AuthClient& auth,
                                     const HostPort& destination, const QList<QByteArray>& allow,
                                     QByteArray& printed) const;

private:
    std::unique_ptr<SipMessage> request_;
    QByteArray printed_;
    QList<QByteArray> allow_;
};

} // namespace stack
