// SPDX-License-Identifier: GPL-3.0-or-later
// bcg729 keeps its state in heap contexts, so a state block is a handle: a magic word that marks
// a live context, and the context. A zeroed block (magic 0) holds none.
#include "VuDOZAD/g729a/g729a.h"

#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
#include <string.h>

enum { ENC_MAGIC = 0x47374145u /* "G7AE" */, DEC_MAGIC = 0x47374144u /* "G7AD" */ };

typedef struct {
    uint32_t magic;
    bcg729EncoderChannelContextStruct* ctx;
} EncBlock;

typedef struct {
    uint32_t magic;
    bcg729DecoderChannelContextStruct* ctx;
} DecBlock;

size_t g729a_enc_mem_size(void) {
    return sizeof(EncBlock);
}
size_t g729a_dec_mem_size(void) {
    return sizeof(DecBlock);
}

void g729a_enc_deinit(void* block) {
    EncBlock* b = (EncBlock*)block;
    if (!b)
        return;
    if (b->magic == ENC_MAGIC && b->ctx)
        closeBcg729EncoderChannel(b->ctx);
    memset(b, 0, sizeof *b);
}

void g729a_dec_deinit(void* block) {
    DecBlock* b = (DecBlock*)block;
    if (!b)
        return;
    if (b->magic == DEC_MAGIC && b->ctx)
        closeBcg729DecoderChannel(b->ctx);
    memset(b, 0, sizeof *b);
}

int g729a_enc_init(void* block) {
    EncBlock* b = (EncBlock*)block;
    if (!b)
        return 0;
    g729a_enc_deinit(b);
    /* The stack's silence detector does VAD; the coder itself never sends SID frames. */
    b->ctx = initBcg729EncoderChannel(0);
    if (!b->ctx)
        return 0;
    b->magic = ENC_MAGIC;
    return 1;
}

int g729a_dec_init(void* block) {
    DecBlock* b = (DecBlock*)block;
    if (!b)
        return 0;
    g729a_dec_deinit(b);
    b->ctx = initBcg729DecoderChannel();
    if (!b->ctx)
        return 0;
    b->magic = DEC_MAGIC;
    return 1;
}

void g729a_enc_process(void* block, const int16_t* pcm, uint8_t* bits) {
    EncBlock* b = (EncBlock*)block;
    uint8_t length = 0;
    bcg729Encoder(b->ctx, pcm, bits, &length);
}

void g729a_dec_process(void* block, const uint8_t* bits, int16_t* pcm, int erasure) {
    DecBlock* b = (DecBlock*)block;
    bcg729Decoder(b->ctx, bits, G729A_FRAME_BYTES, erasure ? 1 : 0, 0, 0, pcm);
}
