// SPDX-License-Identifier: GPL-3.0-or-later
// Asked by the minutes pop-up's "赚取时长" button to open the earn-minutes screen. Main thread.
#pragma once

class DetailsTimeViewDelegate {
public:
    virtual ~DetailsTimeViewDelegate() = default;
    virtual void pushPhoneRateCtl() = 0;
};
