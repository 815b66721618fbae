// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/Codec.h"

namespace stack {

// Example: PCMA at 8000 Hz with one channel gives "PCMA/8000/1"; the channel count is always
// included.
std::string codecId(const CodecInfo& info) {
    return info.encodingName + "/" + std::to_string(info.clockRate) + "/" +
           std::to_string(info.channelCount);
}

} // namespace stack
