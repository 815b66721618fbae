// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/Scramble.h"

#include "VuDOZAD/Stack/base/Status.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace stack {

namespace {

// The 8 key bytes packed into one word: printable bytes are never 0, so 0 means "no key".
std::atomic<quint64>& installedKey() {
    static std::atomic<quint64> key{0};
    return key;
}

} // namespace

bool isValidScrambleKey(const QByteArray& key) {
    if (key.size() != kScrambleKeySize)
        return false;
    for (const char c : key) {
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

int installScrambleKey(const QByteArray& key) {
    if (!isValidScrambleKey(key))
        return Status::InvalidArgument;
    quint64 packed = 0;
    for (int i = 0; i < kScrambleKeySize; ++i)
        packed |= quint64(quint8(key[i])) << (8 * i);
    installedKey().store(packed, std::memory_order_release);
    return Status::Success;
}

void clearScrambleKey() {
    installedKey().store(0, std::memory_order_release);
}

void rc4Transform(const quint8* key, int keyLength, quint8* bytes, int size) {
    quint8 state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = quint8(i);
    quint8 j = 0;
    for (int i = 0, k = 0; i < 256; ++i) {
        j = quint8(j + state[i] + key[k]);
        k = k + 1 == keyLength ? 0 : k + 1;
        std::swap(state[i], state[j]);
    }
    quint8 x = 0;
    quint8 y = 0;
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
    const quint64 packed = stack::installedKey().load(std::memory_order_acquire);
    if (!buffer || size <= 0 || packed == 0)
        return buffer;
    quint8 key[stack::kScrambleKeySize];
    for (int i = 0; i < stack::kScrambleKeySize; ++i)
        key[i] = quint8(packed >> (8 * i));

    stack::rc4Transform(key, stack::kScrambleKeySize, static_cast<quint8*>(buffer), size);
    return buffer;
}
