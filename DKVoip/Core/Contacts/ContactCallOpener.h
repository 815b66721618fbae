// SPDX-License-Identifier: GPL-3.0-or-later
// How the contact screens start a call: the call screen's opener sequence (present, hand over
// the record, dial) behind one replaceable instance. Main thread only.
#pragma once

#include "DKVoip/Public/Model/ZLCall.h"

#include <QString>

namespace ui {
class ViewController;
}

class ContactCallOpener {
public:
    virtual ~ContactCallOpener() = default;
    // The opener in use; a test or the application installs its own with ScopedShared.
    static ContactCallOpener& shared();
    // Presents the call screen over `presenter` and dials `number`; nothing for an empty number.
    virtual void open(ui::ViewController* presenter, const QString& number, const QString& name,
                      const ZLCall& record) = 0;
};
