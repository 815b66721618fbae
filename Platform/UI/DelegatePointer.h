// SPDX-License-Identifier: GPL-3.0-or-later
// A weak reference to a delegate: it reads as null once the delegate's QObject (the delegate
// itself when it is one, or the lifetime object given) has been destroyed. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

namespace ui {

template <class T> class DelegatePointer {
public:
    void set(T* delegate, QObject* lifetime = nullptr) {
        ptr_ = delegate;
        guard_ = lifetime ? lifetime : dynamic_cast<QObject*>(delegate);
        guarded_ = !guard_.isNull();
    }
    T* get() const { return (!ptr_ || (guarded_ && !guard_)) ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* ptr_ = nullptr;
    QPointer<QObject> guard_;
    bool guarded_ = false;
};

} // namespace ui
