// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/CallRuns.h"

QList<CallRun> CallRuns::fold(const QList<ZLCall>& newestFirst) {
    QList<CallRun> runs;
    for (const ZLCall& call : newestFirst) {
        // A new run starts whenever the address differs from the first call of the last run. For
        // example, A, A, B, A folds to [A, A], [B], [A], and an empty list yields no runs.
        if (runs.isEmpty() || runs.back().front().address != call.address)
            runs.append(CallRun());
        runs.back().append(call);
    }
    return runs;
}
