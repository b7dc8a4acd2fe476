/*
 * Folds a message into four 32-bit state words, one block of sixteen words at a time. Update
 * passes its bytes to blocks_, which calls back with a run of blocks for CompressMd4 to mix into
 * state_. Finish sends the padding through the same callback and then writes the state out as 16
 * bytes, so it must come after the last Update.
 */
#include "engine/digest/md4.h"

#include <bit>

namespace vantro::engine::digest {
namespace {

using std::uint32_t;

// Round functions in forms with a short dependency on b, the value just computed.
[[gnu::always_inline]] inline uint32_t Choose(uint32_t b, uint32_t c, uint32_t d) {
    // Takes c's bit where b has a 1 and d's bit where b has a 0. With b = 1100, c = 1010, d =
    // 0101: c ^ d = 1111, masked by b gives 1100, and xor d gives 1001.
    return d ^ (b & (c ^ d));
}
[[gnu::always_inline]] inline uint32_t Parity(uint32_t b, uint32_t c, uint32_t d) {
    return b ^ c ^ d;
}

[[gnu::always_inline]] inline void Step1(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) {
    // The message word is added first because that sum needs nothing from b, which the previous
    // step has only just produced.
    a += x;
    a = std::rotl(a + Choose(b, c, d), s);
}
[[gnu::always_inline]] inline void Step2(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) {
    // The majority of b, c, d as (c & d) + (b & (c ^ d)): the halves share no bits, and only the second
    // waits for b.
    a += x + 0x5a827999u + (c & d);
    a = std::rotl(a + (b & (c ^ d)), s);
}
[[gnu::always_inline]] inline void Step3(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) {
    a += x + 0x6ed9eba1u;
    a = std::rotl(a + Parity(b, c, d), s);
}

void CompressMd4(uint32_t* state, const unsigned char* block, std::size_t count) {
    // The state stays in locals across the whole run and is stored once at the end; a count of 0
    // writes back the same values.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, block += DigestBlocks::kBlockSize) {
        uint32_t x[16];
        for (std::size_t i = 0; i < 16; ++i) x[i] = LoadLittleEndian32(block + 4 * i);
        // Kept for the additions after the last step, which make the block's result depend on the
        // state it started from.
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        // The arguments shift by one place each step, so the variable just written becomes the
        // next step's b. After four steps the names are back in their first order.
        Step1(a, b, c, d, x[0], 3);
        Step1(d, a, b, c, x[1], 7);
        Step1(c, d, a, b, x[2], 11);
        Step1(b, c, d, a, x[3], 19);
        Step1(a, b, c, d, x[4], 3);
        Step1(d, a, b, c, x[5], 7);
        Step1(c, d, a, b, x[6], 11);
        Step1(b, c, d, a, x[7], 19);
        Step1(a, b, c, d, x[8], 3);
        Step1(d, a, b, c, x[9], 7);
        Step1(c, d, a, b, x[10], 11);
        Step1(b, c, d, a, x[11], 19);
        Step1(a, b, c, d, x[12], 3);
        Step1(d, a, b, c, x[13], 7);
        Step1(c, d, a, b, x[14], 11);
        Step1(b, c, d, a, x[15], 19);

        // This round reads the words in strides of four: 0, 4, 8, 12, then 1, 5, 9, 13 and so on.
        Step2(a, b, c, d, x[0], 3);
        Step2(d, a, b, c, x[4], 5);
        Step2(c, d, a, b, x[8], 9);
        Step2(b, c, d, a, x[12], 13);
        Step2(a, b, c, d, x[1], 3);
        Step2(d, a, b, c, x[5], 5);
        Step2(c, d, a, b, x[9], 9);
        Step2(b, c, d, a, x[13], 13);
        Step2(a, b, c, d, x[2], 3);
        Step2(d, a, b, c, x[6], 5);
        Step2(c, d, a, b, x[10], 9);
        Step2(b, c, d, a, x[14], 13);
        Step2(a, b, c, d, x[3], 3);
        Step2(d, a, b, c, x[7], 5);
        Step2(c, d, a, b, x[11], 9);
        Step2(b, c, d, a, x[15], 13);

        // Here the word index is the step number with its four bits reversed: step 1 (0001) takes
        // x[8] (1000), step 3 (0011) takes x[12] (1100).
        Step3(a, b, c, d, x[0], 3);
        Step3(d, a, b, c, x[8], 9);
        Step3(c, d, a, b, x[4], 11);
        Step3(b, c, d, a, x[12], 15);
        Step3(a, b, c, d, x[2], 3);
        Step3(d, a, b, c, x[10], 9);
        Step3(c, d, a, b, x[6], 11);
        Step3(b, c, d, a, x[14], 15);
        Step3(a, b, c, d, x[1], 3);
        Step3(d, a, b, c, x[9], 9);
        Step3(c, d, a, b, x[5], 11);
        Step3(b, c, d, a, x[13], 15);
        Step3(a, b, c, d, x[3], 3);
        Step3(d, a, b, c, x[11], 9);
        Step3(c, d, a, b, x[7], 11);
        Step3(b, c, d, a, x[15], 15);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

}  // namespace

void Md4::Update(const void* data, std::size_t size) {
    blocks_.Feed(data, size, [this](const unsigned char* p, std::size_t n) { CompressMd4(state_, p, n); });
}

Md4::Digest Md4::Finish() {
    // Padding still changes state_ through the callback, so the digest can be read only after it.
    // MD4 stores its length and its words little-endian.
    blocks_.Pad(std::endian::little, [this](const unsigned char* p, std::size_t n) { CompressMd4(state_, p, n); });
    Digest digest;
    for (std::size_t i = 0; i < 4; ++i) StoreLittleEndian32(digest.data() + 4 * i, state_[i]);
    return digest;
}

}  // namespace vantro::engine::digest
