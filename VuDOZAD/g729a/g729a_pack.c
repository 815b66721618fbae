// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/g729a/g729a_pack.h"

#include <string.h>

const int16_t G729a_bitsno[G729A_PRM_SIZE] = {8, 10, 8, 1, 13, 4, 7, 5, 13, 4, 7};

void G729a_prm2bits_ld8k(const int16_t prm[G729A_PRM_SIZE], uint8_t bits[10]) {
    // Only 1 bits are ORed in below, so every byte starts at zero.
    memset(bits, 0, 10);
    int pos = 0;
    for (int i = 0; i < G729A_PRM_SIZE; ++i) {
        const int width = G729a_bitsno[i];
        // The top bit goes first, at running position pos: byte pos >> 3, mask 0x80 >> (pos & 7);
        // the 1-bit fourth parameter lands at pos 26, byte 3, mask 0x20.
        for (int b = width - 1; b >= 0; --b, ++pos) {
            if ((prm[i] >> b) & 1)
                bits[pos >> 3] |= (uint8_t)(0x80u >> (pos & 7));
        }
    }
}

void G729a_bits2prm_ld8k(const uint8_t bits[10], int16_t prm[G729A_PRM_SIZE]) {
    int pos = 0;
    for (int i = 0; i < G729A_PRM_SIZE; ++i) {
        int value = 0;
        for (int b = 0; b < G729a_bitsno[i]; ++b, ++pos)
            value = (value << 1) | ((bits[pos >> 3] >> (7 - (pos & 7))) & 1);
        prm[i] = (int16_t)value;
    }
}
