# SPDX-License-Identifier: GPL-3.0-or-later
"""The RC4 transform of SIP datagrams exchanged with the SIP servers, and its key file.

Shared by the scrambling relay and the SIP server stand-in. RC4 with a fixed key is the
obfuscation the servers require, not confidentiality. Standard library only.
"""

# Datagrams of this many bytes or more are scrambled; shorter ones are keep-alives or noise.
MIN_SCRAMBLED = 33
KEY_LENGTH = 8


def rc4(key, data):
    """RC4 as published, keystream from byte 0, state built afresh for every datagram."""
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) & 0xFF
        state[i], state[j] = state[j], state[i]
    out = bytearray(data)
    i = j = 0
    for n in range(len(out)):
        i = (i + 1) & 0xFF
        j = (j + state[i]) & 0xFF
        state[i], state[j] = state[j], state[i]
        out[n] ^= state[(state[i] + state[j]) & 0xFF]
    return bytes(out)


def read_key(path):
    """The key file's bytes (one trailing newline ignored); ValueError naming what is wrong."""
    try:
        with open(path, "rb") as handle:
            key = handle.read()
    except OSError as error:
        raise ValueError("cannot read the key file: %s" % error) from None
    if key.endswith(b"\n"):
        key = key[:-1]
    if len(key) != KEY_LENGTH or any(byte < 0x20 or byte > 0x7E for byte in key):
        raise ValueError("the key file must hold exactly 8 printable ASCII bytes (0x20..0x7e)")
    return key
