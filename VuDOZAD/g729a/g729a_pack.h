// SPDX-License-Identifier: GPL-3.0-or-later
// Packing of a G.729 frame's 11 parameters into 10 bytes, most significant bit first (the RTP
// payload byte order). Pure functions, any thread.
#ifndef VUDOZAD_G729A_G729A_PACK_H
#define VUDOZAD_G729A_G729A_PACK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { G729A_PRM_SIZE = 11 };

/* Bit width of each parameter: 8, 10, 8, 1, 13, 4, 7, 5, 13, 4, 7 (80 in all). */
extern const int16_t G729a_bitsno[G729A_PRM_SIZE];

/* Parameters to bytes; bits above a parameter's width are ignored. */
void G729a_prm2bits_ld8k(const int16_t prm[G729A_PRM_SIZE], uint8_t bits[10]);
/* Bytes to parameters. */
void G729a_bits2prm_ld8k(const uint8_t bits[10], int16_t prm[G729A_PRM_SIZE]);

#ifdef __cplusplus
}
#endif

#endif
