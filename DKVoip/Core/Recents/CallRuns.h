// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the recent-calls list: runs of consecutive records (newest first) to the same
// number, compared as text. Any thread; a pure function.
#pragma once

#include "DKVoip/Public/Model/ZLCall.h"

#include <QList>

using CallRun = QList<ZLCall>; // newest first

class CallRuns {
public:
    static QList<CallRun> fold(const QList<ZLCall>& newestFirst);
};
