// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Model/ZLCall.h"

// Prints ZLCall(rowid, address, date ms, duration s, flags n) and leaves out name; the saver
// restores the stream's spacing afterwards.
QDebug operator<<(QDebug debug, const ZLCall& call) {
    const QDebugStateSaver saver(debug);
    debug.nospace() << "ZLCall(" << call.rowid << ", " << call.address << ", " << call.date
                    << " ms, " << call.duration << " s, flags " << call.flags << ')';
    return debug;
}
