// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/UiLog.h"

// Defines the category that the header declares, so its messages can be filtered by that name.
Q_LOGGING_CATEGORY(lcUI, "dkvoip.ui")
