// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Model/ZLContact.h"

// Prints the id, name and numbers and leaves out phoneNumber; the saver undoes nospace afterwards.
QDebug operator<<(QDebug debug, const ZLContact& contact) {
    const QDebugStateSaver saver(debug);
    debug.nospace() << "ZLContact(" << contact.recordID << ", " << contact.name << ", "
                    << contact.phoneArray << ')';
    return debug;
}
