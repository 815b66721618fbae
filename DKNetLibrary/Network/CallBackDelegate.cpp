// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/CallBackDelegate.h"

CallBackDelegate CallBackDelegate::owned(std::shared_ptr<Connection_Parser_Delegate> delegate) {
    CallBackDelegate ref;
    ref.interface_ = delegate.get();
    ref.owned_ = std::move(delegate);
    return ref;
}

CallBackDelegate::CallBackDelegate(QObject* object, Connection_Parser_Delegate* interface)
    : weak_(object), interface_(object ? interface : nullptr), isWeak_(object != nullptr) {}

Connection_Parser_Delegate* CallBackDelegate::get() const {
    if (isWeak_)
        return weak_ ? interface_ : nullptr;
    return owned_.get();
}

const Connection_Parser_Delegate* CallBackDelegate::identity() const {
    return get();
}
