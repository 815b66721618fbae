// SPDX-License-Identifier: GPL-3.0-or-later
// Files that hold the user's data (settings, call history, the id map, logs) are the user's
// alone: folders 0700 and files 0600 whatever the process umask, narrowed when found wider.
// Any thread.
#pragma once

#include <QString>

namespace platform::PrivateFiles {

// Creates `folder` and its missing parents as 0700, and narrows `folder` itself to 0700 when
// it is open to group or others; false (logged) when it cannot be made.
bool makeFolder(const QString& folder);

// The file created empty as 0600 when missing (in a folder that must exist), narrowed to 0600
// when wider. False (logged) when the file cannot be made.
bool prepareFile(const QString& path);

// Narrows an existing file to 0600 when group or others may use it; false only when that
// failed. A missing file is left missing.
bool narrowFile(const QString& path);

} // namespace platform::PrivateFiles
