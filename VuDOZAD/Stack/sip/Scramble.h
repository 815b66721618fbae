// SPDX-License-Identifier: GPL-3.0-or-later
// The SIP datagram transform the servers require: RC4 under a fixed 8-byte key, the state
// built afresh for every datagram, so applying it twice restores the bytes. RC4 with a fixed
// key is obfuscation the peers insist on, not confidentiality: authentication stays the digest.
// Every datagram thus meets the same keystream: it is computed once when the key is installed
// and each transform is a XOR with its first bytes. Installed from the transport configuration
// and read atomically: any thread.
#pragma once

#include <QByteArray>

namespace stack {

constexpr int kScrambleKeySize = 8;

// 8 printable ASCII bytes (0x20..0x7e).
bool isValidScrambleKey(const QByteArray& key);
// Installs a copy of a valid key for rc4_crypt2; InvalidArgument (and nothing changes) otherwise.
int installScrambleKey(const QByteArray& key);
// Forgets the key; rc4_crypt2 then leaves buffers untouched.
void clearScrambleKey();

// Bytes of keystream kept per installed key: any UDP datagram; longer buffers run RC4 afresh.
constexpr int kScrambleKeystreamSize = 65536;

// RC4 as published with a key of any length (1..256 bytes), from keystream byte 0.
void rc4Transform(const quint8* key, int keyLength, quint8* bytes, int size);

} // namespace stack

// Transforms `size` bytes at `buffer` in place and returns `buffer`; a null buffer, a size of
// 0 or less, or no installed key leaves the bytes untouched.
void* rc4_crypt2(void* buffer, int size);
