// SPDX-License-Identifier: GPL-3.0-or-later
// What to do with a 3xx answer to our INVITE: refuse the target, follow it, or end the call.
// Plain value, any thread.
#pragma once

namespace stack {

enum class RedirectOp { Reject, Accept, Stop };

} // namespace stack
