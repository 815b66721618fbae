// SPDX-License-Identifier: GPL-3.0-or-later
// Base of stack objects that may be destroyed from inside one of their own handlers (a
// registration client in its result callback, a call in its state callback): destroy() while
// a HandlerScope is open only marks the object, which is freed when the last scope closes.
// Used under the stack lock only.
#pragma once

namespace stack {

class Deferrable {
public:
    virtual ~Deferrable() = default;

    // Frees `object` now, or when its last running handler returns. Null is ignored.
    static void destroy(Deferrable* object);
    bool isDestroyPending() const { return destroyPending_; }

    // Open while one of the object's handlers runs.
    class HandlerScope {
    public:
        explicit HandlerScope(Deferrable& object);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        Deferrable& object_;
    };

protected:
    Deferrable() = default;

private:
    int runningHandlers_ = 0;
    bool destroyPending_ = false;
};

} // namespace stack
