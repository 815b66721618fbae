// SPDX-License-Identifier: GPL-3.0-or-later
// The shared instance lives apart so that the index links without the bundle.
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Shared.h"

SearchCoreManager& SearchCoreManager::share() {
    if (SearchCoreManager* replaced = platform::SharedSlot<SearchCoreManager>::current.load())
        return *replaced;
    static SearchCoreManager searchCoreManager(
        platform::Bundle::main().pathForResource("multipy_unicode", "dat"));
    return searchCoreManager;
}
