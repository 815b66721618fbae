// SPDX-License-Identifier: GPL-3.0-or-later
// Told when the user takes the daily login gift. Main thread only.
#pragma once

class EverydayGiveViewDelegate {
public:
    virtual ~EverydayGiveViewDelegate() = default;
    virtual void sureToAdd() = 0;
};
