// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Localized.h"

#include "Platform/Foundation/Bundle.h"

namespace ui {

QString localized(const QString& key) {
    // The key is also passed as the fallback for localizedString.
    return platform::Bundle::main().localizedString(key, key);
}

} // namespace ui
