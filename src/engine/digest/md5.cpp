/*
 * Computes MD5 over a message that arrives in pieces. Update hands the bytes to the block buffer,
 * which calls back into CompressMd5 with whole 64-byte blocks, and Finish pads the message,
 * compresses the last one or two blocks and writes out the four state words. The state array
 * carries the result from one callback to the next, so pieces must be fed in message order and
 * Finish must come last.
 */
#include "engine/digest/md5.h"

#include <bit>

namespace vantro::engine::digest {
namespace {

using std::uint32_t;

// Each step adds the message word and constant first, off the critical path, then the round function
// in a form whose dependency on b (the value just computed) is as short as possible.
[[gnu::always_inline]] inline void StepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xk, int s) {
    a += xk;
    // Picks c where a bit of b is 1 and d where it is 0, the same as (b & c) | (~b & d) but
    // without needing ~b.
    a = b + std::rotl(a + (d ^ (b & (c ^ d))), s);
}
// (b & d) | (c & ~d): the two halves share no bits, so they can be added separately and c & ~d early.
[[gnu::always_inline]] inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xk, int s) {
    a += xk + (c & ~d);
    a = b + std::rotl(a + (b & d), s);
}
[[gnu::always_inline]] inline void StepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xk, int s) {
    a += xk;
    a = b + std::rotl(a + (b ^ c ^ d), s);
}
[[gnu::always_inline]] inline void StepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xk, int s) {
    a += xk;
    a = b + std::rotl(a + (c ^ (b | ~d)), s);
}

// Folds count consecutive 64-byte blocks into state; block may be unaligned, and a count of 0
// leaves state as it was.
void CompressMd5(uint32_t* state, const unsigned char* block, std::size_t count) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, block += DigestBlocks::kBlockSize) {
        uint32_t x[16];
        // Message words are little-endian on every host: bytes 01 02 03 04 load as 0x04030201.
        for (std::size_t i = 0; i < 16; ++i) x[i] = LoadLittleEndian32(block + 4 * i);
        // Kept because the steps below overwrite all four variables, and the block's starting
        // values are added back at the end.
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        // Each step overwrites its first argument, which the next step takes as b, so the steps
        // form one chain and cannot be reordered. This round takes the words in order.
        StepF(a, b, c, d, x[0] + 0xd76aa478u, 7);
        StepF(d, a, b, c, x[1] + 0xe8c7b756u, 12);
        StepF(c, d, a, b, x[2] + 0x242070dbu, 17);
        StepF(b, c, d, a, x[3] + 0xc1bdceeeu, 22);
        StepF(a, b, c, d, x[4] + 0xf57c0fafu, 7);
        StepF(d, a, b, c, x[5] + 0x4787c62au, 12);
        StepF(c, d, a, b, x[6] + 0xa8304613u, 17);
        StepF(b, c, d, a, x[7] + 0xfd469501u, 22);
        StepF(a, b, c, d, x[8] + 0x698098d8u, 7);
        StepF(d, a, b, c, x[9] + 0x8b44f7afu, 12);
        StepF(c, d, a, b, x[10] + 0xffff5bb1u, 17);
        StepF(b, c, d, a, x[11] + 0x895cd7beu, 22);
        StepF(a, b, c, d, x[12] + 0x6b901122u, 7);
        StepF(d, a, b, c, x[13] + 0xfd987193u, 12);
        StepF(c, d, a, b, x[14] + 0xa679438eu, 17);
        StepF(b, c, d, a, x[15] + 0x49b40821u, 22);

        // The word index now advances by 5 modulo 16, starting at 1: 1, 6, 11, 0 and so on.
        StepG(a, b, c, d, x[1] + 0xf61e2562u, 5);
        StepG(d, a, b, c, x[6] + 0xc040b340u, 9);
        StepG(c, d, a, b, x[11] + 0x265e5a51u, 14);
        StepG(b, c, d, a, x[0] + 0xe9b6c7aau, 20);
        StepG(a, b, c, d, x[5] + 0xd62f105du, 5);
        StepG(d, a, b, c, x[10] + 0x02441453u, 9);
        StepG(c, d, a, b, x[15] + 0xd8a1e681u, 14);
        StepG(b, c, d, a, x[4] + 0xe7d3fbc8u, 20);
        StepG(a, b, c, d, x[9] + 0x21e1cde6u, 5);
        StepG(d, a, b, c, x[14] + 0xc33707d6u, 9);
        StepG(c, d, a, b, x[3] + 0xf4d50d87u, 14);
        StepG(b, c, d, a, x[8] + 0x455a14edu, 20);
        StepG(a, b, c, d, x[13] + 0xa9e3e905u, 5);
        StepG(d, a, b, c, x[2] + 0xfcefa3f8u, 9);
        StepG(c, d, a, b, x[7] + 0x676f02d9u, 14);
        StepG(b, c, d, a, x[12] + 0x8d2a4c8au, 20);

        // The word index advances by 3 modulo 16 from 5: 5, 8, 11, 14, 1.
        StepH(a, b, c, d, x[5] + 0xfffa3942u, 4);
        StepH(d, a, b, c, x[8] + 0x8771f681u, 11);
        StepH(c, d, a, b, x[11] + 0x6d9d6122u, 16);
        StepH(b, c, d, a, x[14] + 0xfde5380cu, 23);
        StepH(a, b, c, d, x[1] + 0xa4beea44u, 4);
        StepH(d, a, b, c, x[4] + 0x4bdecfa9u, 11);
        StepH(c, d, a, b, x[7] + 0xf6bb4b60u, 16);
        StepH(b, c, d, a, x[10] + 0xbebfbc70u, 23);
        StepH(a, b, c, d, x[13] + 0x289b7ec6u, 4);
        StepH(d, a, b, c, x[0] + 0xeaa127fau, 11);
        StepH(c, d, a, b, x[3] + 0xd4ef3085u, 16);
        StepH(b, c, d, a, x[6] + 0x04881d05u, 23);
        StepH(a, b, c, d, x[9] + 0xd9d4d039u, 4);
        StepH(d, a, b, c, x[12] + 0xe6db99e5u, 11);
        StepH(c, d, a, b, x[15] + 0x1fa27cf8u, 16);
        StepH(b, c, d, a, x[2] + 0xc4ac5665u, 23);

        // The word index advances by 7 modulo 16 from 0: 0, 7, 14, 5.
        StepI(a, b, c, d, x[0] + 0xf4292244u, 6);
        StepI(d, a, b, c, x[7] + 0x432aff97u, 10);
        StepI(c, d, a, b, x[14] + 0xab9423a7u, 15);
        StepI(b, c, d, a, x[5] + 0xfc93a039u, 21);
        StepI(a, b, c, d, x[12] + 0x655b59c3u, 6);
        StepI(d, a, b, c, x[3] + 0x8f0ccc92u, 10);
        StepI(c, d, a, b, x[10] + 0xffeff47du, 15);
        StepI(b, c, d, a, x[1] + 0x85845dd1u, 21);
        StepI(a, b, c, d, x[8] + 0x6fa87e4fu, 6);
        StepI(d, a, b, c, x[15] + 0xfe2ce6e0u, 10);
        StepI(c, d, a, b, x[6] + 0xa3014314u, 15);
        StepI(b, c, d, a, x[13] + 0x4e0811a1u, 21);
        StepI(a, b, c, d, x[4] + 0xf7537e82u, 6);
        StepI(d, a, b, c, x[11] + 0xbd3af235u, 10);
        StepI(c, d, a, b, x[2] + 0x2ad7d2bbu, 15);
        StepI(b, c, d, a, x[9] + 0xeb86d391u, 21);

        // Unsigned addition wraps modulo 2^32, as MD5 requires; the sums are also the next block's
        // starting values.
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

void Md5::Update(const void* data, std::size_t size) {
    blocks_.Feed(data, size, [this](const unsigned char* p, std::size_t n) { CompressMd5(state_, p, n); });
}

// Padding runs through the same state, so a second call would give a different digest. With 55
// bytes pending, the 0x80 and the length still fit in one block; with 56 they spill into a second.
Md5::Digest Md5::Finish() {
    blocks_.Pad(std::endian::little, [this](const unsigned char* p, std::size_t n) { CompressMd5(state_, p, n); });
    Digest digest;
    // A state word of 0x67452301 comes out as bytes 01 23 45 67.
    for (std::size_t i = 0; i < 4; ++i) StoreLittleEndian32(digest.data() + 4 * i, state_[i]);
    return digest;
}

}  // namespace vantro::engine::digest
