// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempUserDefaults.h"

TempUserDefaults::TempUserDefaults()
    : defaults_(std::make_unique<platform::UserDefaults>(dir_.filePath("dkvoip.plist"))),
      scope_(std::make_unique<platform::ScopedShared<platform::UserDefaults>>(*defaults_)) {}

TempUserDefaults::~TempUserDefaults() {
    scope_.reset();
    defaults_.reset();
}

QString TempUserDefaults::path() const {
    return dir_.filePath("dkvoip.plist");
}

QString TempUserDefaults::dirPath() const {
    return dir_.path();
}
