// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchLog.h"

// Defines the category that the header declares.
Q_LOGGING_CATEGORY(lcSearch, "dkvoip.search")
