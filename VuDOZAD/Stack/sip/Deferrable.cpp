// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/Deferrable.h"

namespace stack {

void Deferrable::destroy(Deferrable* object) {
    if (!object)
        return;
    // Deleting now would free the object under its own running handler, so it is only marked and
    // freed by the last closing HandlerScope.
    if (object->runningHandlers_ > 0) {
        object->destroyPending_ = true;
        return;
    }
    delete object;
}

Deferrable::HandlerScope::HandlerScope(Deferrable& object) : object_(object) {
    ++object_.runningHandlers_;
}

Deferrable::HandlerScope::~HandlerScope() {
    // Nested scopes only count down; the outermost one frees a marked object.
    if (--object_.runningHandlers_ == 0 && object_.destroyPending_)
        delete &object_;
}

} // namespace stack
