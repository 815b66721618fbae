// SPDX-License-Identifier: GPL-3.0-or-later
// A request's reference to its requester's delegate: owned (a requester that sends and forgets
// its own object) or weak (a QObject that implements the interface; skipped once destroyed).
// Main thread.
#pragma once

#include "DKNetLibrary/Network/Connection_Parser_Delegate.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <type_traits>

class CallBackDelegate {
public:
    CallBackDelegate() = default;
    CallBackDelegate(std::nullptr_t) {} // NOLINT: no delegate

    static CallBackDelegate owned(std::shared_ptr<Connection_Parser_Delegate> delegate);

    template <class T> static CallBackDelegate weak(T* object) {
        static_assert(std::is_base_of_v<QObject, T> &&
                      std::is_base_of_v<Connection_Parser_Delegate, T>);
        return CallBackDelegate(static_cast<QObject*>(object),
                                static_cast<Connection_Parser_Delegate*>(object));
    }

    // The delegate to call, or null when there is none or a weak one is gone.
    Connection_Parser_Delegate* get() const;
    // The delegate object's address, for removal by identity (never dereferenced); null once a
    // weak delegate is gone, so a new object at the same address never matches.
    const Connection_Parser_Delegate* identity() const;

private:
    CallBackDelegate(QObject* object, Connection_Parser_Delegate* interface);

    std::shared_ptr<Connection_Parser_Delegate> owned_;
    QPointer<QObject> weak_;
    Connection_Parser_Delegate* interface_ = nullptr;
    bool isWeak_ = false;
};
