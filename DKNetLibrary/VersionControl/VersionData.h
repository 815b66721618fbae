// SPDX-License-Identifier: GPL-3.0-or-later
// One entry of the configuration document's upgrade list. Main thread.
#pragma once

#include <QString>

struct VersionData {
    QString version;  // the entry's "version", single-dot form
    QString hintMsg;  // its "updateDetails", the optional hint's text
    QString hintFlag; // its "updateState": "0" optional hint, "1" forced, "2" flagged
};
