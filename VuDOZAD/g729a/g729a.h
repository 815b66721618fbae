// SPDX-License-Identifier: GPL-3.0-or-later
// G.729 Annex A encoder and decoder over caller-allocated state blocks (one per coder instance).
// A block belongs to one thread at a time; instances share nothing. A zeroed block has no coder.
#ifndef VUDOZAD_G729A_G729A_H
#define VUDOZAD_G729A_G729A_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    G729A_FRAME_SAMPLES = 80, /* 10 ms at 8000 Hz */
    G729A_FRAME_BYTES = 10    /* 80 bits */
};

/* Sizes of the state blocks; the caller allocates them zeroed. */
size_t g729a_enc_mem_size(void);
size_t g729a_dec_mem_size(void);

/* Release any live coder in the block, then make a fresh one. 1 on success, 0 for a null block
 * or when the coder cannot be made. */
int g729a_enc_init(void* block);
int g729a_dec_init(void* block);

/* One 10 ms frame: 80 samples in, 10 bytes out. */
void g729a_enc_process(void* block, const int16_t* pcm, uint8_t* bits);
/* One 10 ms frame: 10 bytes in, 80 samples out; non-zero `erasure` conceals a lost frame. */
void g729a_dec_process(void* block, const uint8_t* bits, int16_t* pcm, int erasure);

/* Release the coder and zero the block; nothing for a null block; repeatable. */
void g729a_enc_deinit(void* block);
void g729a_dec_deinit(void* block);

#ifdef __cplusplus
}
#endif

#endif
