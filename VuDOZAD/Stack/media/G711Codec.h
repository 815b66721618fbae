// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in G.711 codecs, PCMU (pt 0) and PCMA (pt 8): 8000 Hz, 10 ms frames, two per packet,
// with voice activity and loss concealment on by default. The factory belongs to its media
// endpoint; codec instances follow the codec interface's thread rules.
#pragma once

#include "VuDOZAD/Stack/media/Codec.h"

namespace stack {

class CodecManager;

class G711Factory {
public:
    G711Factory();

    // Registers PCMU and PCMA with `manager` (once; a second call succeeds at once).
    int init(CodecManager* manager);
    // Unregisters them; success when not registered.
    int deinit();

    CodecFactory* factory() { return &base_; }

private:
    CodecFactory base_;
    CodecManager* manager_ = nullptr;
};

} // namespace stack
