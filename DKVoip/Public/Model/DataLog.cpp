// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Model/DataLog.h"

// Defines lcData, which the header declares, under the name dkvoip.data.
Q_LOGGING_CATEGORY(lcData, "dkvoip.data")
