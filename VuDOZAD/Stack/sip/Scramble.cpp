// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/Scramble.h"

#include "VuDOZAD/Stack/base/Status.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace stack {

namespace {

// The installed key and the keystream it gives from byte 0; null: no key.
struct Keystream {
    // The installed key itself, kept so that buffers longer than the stored keystream can run RC4
    // from it afresh.
    quint8 key[kScrambleKeySize];
    // The keystream's first kScrambleKeystreamSize bytes; XOR with its prefix equals a fresh RC4
    // transform of a buffer up to that length.
    quint8 bytes[kScrambleKeystreamSize];
};

// One process-wide slot; a reader loads its own shared_ptr, so the Keystream it uses stays alive
// even if another thread installs or clears a key meanwhile.
std::atomic<std::shared_ptr<const Keystream>>& installedKeystream() {
    static std::atomic<std::shared_ptr<const Keystream>> keystream;
    return keystream;
}

} // namespace

bool isValidScrambleKey(const QByteArray& key) {
    if (key.size() != kScrambleKeySize)
        return false;
    for (const char c : key) {
        // char may be signed, so bytes 0x80 and above come out negative and fail the first test.
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

int installScrambleKey(const QByteArray& key) {
    if (!isValidScrambleKey(key))
        return Status::InvalidArgument;
    auto keystream = std::make_shared<Keystream>();
    std::memcpy(keystream->key, key.constData(), kScrambleKeySize);
    // RC4 of zero bytes is the keystream itself, since each byte becomes 0 XOR keystream.
    std::memset(keystream->bytes, 0, sizeof keystream->bytes);
    rc4Transform(keystream->key, kScrambleKeySize, keystream->bytes, kScrambleKeystreamSize);
    // Release pairs with the acquire load in rc4_crypt2, so a reader that sees the pointer also
    // sees the filled bytes.
    installedKeystream().store(std::move(keystream), std::memory_order_release);
    return Status::Success;
}

void clearScrambleKey() {
    installedKeystream().store(nullptr, std::memory_order_release);
}

void rc4Transform(const quint8* key, int keyLength, quint8* bytes, int size) {
    quint8 state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = quint8(i);
    quint8 j = 0;
    // Key scheduling; k wraps to 0 at keyLength, so an 8-byte key is cycled 32 times over the 256
    // steps.
    for (int i = 0, k = 0; i < 256; ++i) {
        j = quint8(j + state[i] + key[k]);
        k = k + 1 == keyLength ? 0 : k + 1;
        std::swap(state[i], state[j]);
    }
    quint8 x = 0;
    quint8 y = 0;
    // Each call starts at keystream byte 0, so applying the transform twice restores the bytes.
    for (int n = 0; n < size; ++n) {
        x = quint8(x + 1);
        const quint8 sx = state[x];
        y = quint8(y + sx);
        const quint8 sy = state[y];
        state[x] = sy;
        state[y] = sx;
        bytes[n] ^= state[quint8(sx + sy)];
    }
}

} // namespace stack

void* rc4_crypt2(void* buffer, int size) {
    if (!buffer || size <= 0)
        return buffer;
    const auto keystream = stack::installedKeystream().load(std::memory_order_acquire);
    if (!keystream)
        return buffer;
    auto* bytes = static_cast<quint8*>(buffer);
    // Beyond the stored keystream, RC4 runs whole from the key, giving the same bytes a longer
    // stored keystream would.
    if (size > stack::kScrambleKeystreamSize) {
        stack::rc4Transform(keystream->key, stack::kScrambleKeySize, bytes, size);
        return buffer;
    }
    // Sixteen bytes at a time (one SSE2 register): short plain code on the path of every
    // datagram.
    using Block = quint8 __attribute__((vector_size(16)));
    const quint8* key = keystream->bytes;
    int i = 0;
    // For a size of 20, one 16-byte block is done here and the last 4 bytes by the byte loop
    // below.
    for (; i + int(sizeof(Block)) <= size; i += int(sizeof(Block))) {
        Block block;
        Block mask;
        // memcpy in and out avoids any alignment demand on the caller's buffer.
        std::memcpy(&block, bytes + i, sizeof block);
        std::memcpy(&mask, key + i, sizeof mask);
        block ^= mask;
        std::memcpy(bytes + i, &block, sizeof block);
    }
    for (; i < size; ++i)
        bytes[i] ^= key[i];
    return buffer;
}
