// SPDX-License-Identifier: GPL-3.0-or-later
// The QSettings format that keeps settings in an XML property list: one flat dictionary whose
// keys are the settings' whole keys ("/" included), values with their types. Any thread.
#pragma once

#include <QSettings>

namespace platform {

// Registered once per process. A damaged file gives its readable entries; before anything is
// written over it, it is copied aside as "<file>.corrupt-<UTC time>" and a warning names both.
QSettings::Format plistSettingsFormat();

// Why the last write of the file at `path` failed ("No space left on device"), then forgotten;
// empty when no write failed since the last call.
QString takePlistWriteError(const QString& path);

} // namespace platform
