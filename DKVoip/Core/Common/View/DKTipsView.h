// SPDX-License-Identifier: GPL-3.0-or-later
// The empty-state view of the lists: a picture with one or two lines of text by type
// (0 no call records, 1 no contacts, 2 address book not authorised, 3 no search result);
// any other type is a bare clear view. Main thread only.
#pragma once

#include "Platform/UI/View.h"

class DKTipsView : public ui::View {
    Q_OBJECT
public:
    explicit DKTipsView(const QRectF& frame); // an empty clear view
    DKTipsView(const QRectF& frame, unsigned type);
};
