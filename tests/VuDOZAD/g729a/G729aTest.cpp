// SPDX-License-Identifier: GPL-3.0-or-later
// The coder over state blocks: packing, determinism, lifecycle and decoder robustness.
#include "VuDOZAD/g729a/g729a.h"
#include "VuDOZAD/g729a/g729a_pack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Bits = std::array<uint8_t, 10>;
using Params = std::array<int16_t, 11>;
using Pcm = std::array<int16_t, 80>;

// Zero-filled memory of the size the coder asks for; the coder keeps its state inside and deinit
// leaves the block zeroed again.
struct Block {
    explicit Block(size_t size) : bytes(size, 0) {}
    void* data() { return bytes.data(); }
    std::vector<unsigned char> bytes;
};

// f0 swings between 80 and 160 Hz over each 8000 samples. Six harmonics at amplitude 1/h sum to at
// most about 2.45, so 3000·v stays within ±7350 and fits int16. The phase carries over between
// frames, so frame edges are continuous.
std::vector<Pcm> speechLike(int frames) {
    // A vowel-like mix with a slowly moving pitch, so every coder field varies.
    std::vector<Pcm> out(frames);
    double phase = 0;
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 80; ++i) {
            const double f0 = 120 + 40 * std::sin(2 * M_PI * (f * 80 + i) / 8000.0);
            phase += 2 * M_PI * f0 / 8000.0;
            double v = 0;
            for (int h = 1; h <= 6; ++h)
                v += std::sin(h * phase) / h;
            out[f][i] = int16_t(3000 * v);
        }
    }
    return out;
}

// One encoder state runs through all frames in order, because each frame depends on the history of
// the earlier ones.
std::vector<Bits> encodeAll(void* enc, const std::vector<Pcm>& pcm) {
    std::vector<Bits> bits(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        g729a_enc_process(enc, pcm[i].data(), bits[i].data());
    return bits;
}

// The fourth argument is 0 here, while the erasure test sets it on every 17th frame.
std::vector<Pcm> decodeAll(void* dec, const std::vector<Bits>& bits) {
    std::vector<Pcm> pcm(bits.size());
    for (size_t i = 0; i < bits.size(); ++i)
        g729a_dec_process(dec, bits[i].data(), pcm[i].data(), 0);
    return pcm;
}

// Fields are packed most significant bit first: a first parameter of 0x80 lands as 0x80 in byte 0.
// All fields at their maximum fill all 80 bits with ones, so the widths in G729a_bitsno add up to
// exactly ten bytes.
TEST(G729aPacking, KnownPatterns) {
    Bits bits{};
    const Params first{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    G729a_prm2bits_ld8k(first.data(), bits.data());
    EXPECT_EQ(bits, (Bits{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    Params max{};
    for (int i = 0; i < 11; ++i)
        max[i] = int16_t((1 << G729a_bitsno[i]) - 1);
    G729a_prm2bits_ld8k(max.data(), bits.data());
    Bits ones;
    ones.fill(0xff);
    EXPECT_EQ(bits, ones);

    // The last field (GA2/GB2, 7 bits) ends exactly at the last byte's lowest bit.
    Params last{};
    last[10] = 1;
    G729a_prm2bits_ld8k(last.data(), bits.data());
    EXPECT_EQ(bits, (Bits{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

// Each parameter is masked to its own width so that it is representable; seed 7 makes the 10000
// rounds repeat exactly.
TEST(G729aPacking, UnpackInvertsPackOnRandomParameters) {
    std::mt19937 rng(7);
    for (int n = 0; n < 10000; ++n) {
        Params in{};
        for (int i = 0; i < 11; ++i)
            in[i] = int16_t(rng() & ((1u << G729a_bitsno[i]) - 1));
        Bits bits;
        Params out{};
        G729a_prm2bits_ld8k(in.data(), bits.data());
        G729a_bits2prm_ld8k(bits.data(), out.data());
        ASSERT_EQ(in, out);
    }
}

// bcg729's frames follow the same layout: repacking is the identity and P0 is the parity of
// the six high bits of P1 (even parity with the parity bit included, as G.729 defines).
TEST(G729aPacking, CoderFramesRepackAndCarryPitchParity) {
    Block enc(g729a_enc_mem_size());
    ASSERT_EQ(g729a_enc_init(enc.data()), 1);
    const auto frames = encodeAll(enc.data(), speechLike(200));
    for (const Bits& bits : frames) {
        Params prm{};
        Bits again;
        G729a_bits2prm_ld8k(bits.data(), prm.data());
        G729a_prm2bits_ld8k(prm.data(), again.data());
        ASSERT_EQ(bits, again);
        int ones = 0;
        // Counts the set bits 2 to 7 of P1, which the expectation below combines with P0.
        for (int b = 2; b < 8; ++b)
            ones += (prm[2] >> b) & 1;
        EXPECT_EQ((ones + prm[3]) % 2, 1) << "P1 " << prm[2] << " P0 " << prm[3];
    }
    g729a_enc_deinit(enc.data());
}

// Null blocks make init return 0 and deinit do nothing. Deinit on a block that was never
// initialised, and a second deinit, must both be harmless, and the block must end all zero.
TEST(G729aCoder, InitAndDeinitHandleNullZeroedAndRepeatedBlocks) {
    EXPECT_EQ(g729a_enc_init(nullptr), 0);
    EXPECT_EQ(g729a_dec_init(nullptr), 0);
    g729a_enc_deinit(nullptr);
    g729a_dec_deinit(nullptr);

    Block enc(g729a_enc_mem_size());
    Block dec(g729a_dec_mem_size());
    g729a_enc_deinit(enc.data()); // zeroed block: nothing to release
    for (int i = 0; i < 3; ++i) { // re-init releases the previous coder (checked by LSan)
        EXPECT_EQ(g729a_enc_init(enc.data()), 1);
        EXPECT_EQ(g729a_dec_init(dec.data()), 1);
    }
    g729a_enc_deinit(enc.data());
    g729a_enc_deinit(enc.data());
    g729a_dec_deinit(dec.data());
    g729a_dec_deinit(dec.data());
    EXPECT_EQ(enc.bytes, std::vector<unsigned char>(enc.bytes.size(), 0));
    EXPECT_EQ(dec.bytes, std::vector<unsigned char>(dec.bytes.size(), 0));
}

// An encoder re-initialised after 37 frames must produce the same bits as fresh ones, and likewise
// for a re-initialised decoder, so init must reset all state.
TEST(G729aCoder, FreshAndReinitialisedInstancesAgree) {
    const auto input = speechLike(100);
    Block early(g729a_enc_mem_size());
    Block reused(g729a_enc_mem_size());
    ASSERT_EQ(g729a_enc_init(early.data()), 1);
    ASSERT_EQ(g729a_enc_init(reused.data()), 1);
    encodeAll(reused.data(), speechLike(37)); // history that re-init must forget
    ASSERT_EQ(g729a_enc_init(reused.data()), 1);
    Block late(g729a_enc_mem_size());
    ASSERT_EQ(g729a_enc_init(late.data()), 1);
    const auto bits = encodeAll(early.data(), input);
    EXPECT_EQ(bits, encodeAll(late.data(), input));
    EXPECT_EQ(bits, encodeAll(reused.data(), input));

    Block dec1(g729a_dec_mem_size());
    Block dec2(g729a_dec_mem_size());
    ASSERT_EQ(g729a_dec_init(dec1.data()), 1);
    ASSERT_EQ(g729a_dec_init(dec2.data()), 1);
    decodeAll(dec2.data(), bits);
    ASSERT_EQ(g729a_dec_init(dec2.data()), 1);
    EXPECT_EQ(decodeAll(dec1.data(), bits), decodeAll(dec2.data(), bits));

    for (Block* b : {&early, &late, &reused})
        g729a_enc_deinit(b->data());
    g729a_dec_deinit(dec1.data());
    g729a_dec_deinit(dec2.data());
}

// 200000 frames of random bytes, every 17th also flagged as erased; the test passes if nothing
// crashes or trips a sanitizer, because no output is checked.
TEST(G729aCoder, DecoderAcceptsAnyBitsAndErasures) {
    Block dec(g729a_dec_mem_size());
    ASSERT_EQ(g729a_dec_init(dec.data()), 1);
    std::mt19937 rng(1234);
    Bits bits;
    Pcm pcm;
    for (int n = 0; n < 200000; ++n) {
        for (auto& b : bits)
            b = uint8_t(rng());
        g729a_dec_process(dec.data(), bits.data(), pcm.data(), n % 17 == 0);
    }
    g729a_dec_deinit(dec.data());
    SUCCEED();
}

} // namespace
