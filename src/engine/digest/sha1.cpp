/*
 * Computes SHA-1 with one of two interchangeable block functions, portable C++ or the x86 SHA
 * instructions. The constructor picks one into compress_, and Update and Finish reach it through
 * the callbacks they give blocks_. Both functions take and leave state_ as five plain words in the
 * same order, so the choice does not affect the digest. Finish pads first, then writes the words
 * out, and must follow the last Update.
 */
#include "engine/digest/sha1.h"

#include <bit>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTRO_SHA1_X86_EXTENSIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace vantro::engine::digest {
namespace {

using std::uint32_t;

// --- Portable code: fully unrolled rounds, the message schedule kept in a 16-word ring.

template <int I>
[[gnu::always_inline]] inline uint32_t ScheduleWord(uint32_t* w, const unsigned char* block) {
    // Rounds 0 to 15 load the block's own words; later ones overwrite the oldest ring slot. Modulo
    // 16, I + 13, I + 8 and I + 2 mean I - 3, I - 8 and I - 14, so round 16 mixes w[13], w[8],
    // w[2] and w[0] into w[0]. Rounds must therefore run in order, none skipped.
    if constexpr (I < 16) {
        w[I] = LoadBigEndian32(block + 4 * static_cast<std::size_t>(I));
    } else {
        w[I & 15] = std::rotl(w[(I + 13) & 15] ^ w[(I + 8) & 15] ^ w[(I + 2) & 15] ^ w[I & 15], 1);
    }
    return w[I & 15];
}

// Does one round without moving five values along: only e and b change, e becoming the new leading
// word. The caller renames the variables for the next round instead.
template <int I>
[[gnu::always_inline]] inline void Round(uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e, uint32_t* w,
                                         const unsigned char* block) {
    uint32_t f;
    uint32_t k;
    if constexpr (I < 20) {
        f = d ^ (b & (c ^ d));
        k = 0x5a827999u;
    } else if constexpr (I < 40) {
        f = b ^ c ^ d;
        k = 0x6ed9eba1u;
    } else if constexpr (I < 60) {
        // The majority of the three bits: set where b and c both are, or where d is and at least
        // one of them is.
        f = (b & c) | (d & (b | c));
        k = 0x8f1bbcdcu;
    } else {
        f = b ^ c ^ d;
        k = 0xca62c1d6u;
    }
    // The schedule word and constant go in first, as they do not wait for a, the previous round's
    // result.
    e += ScheduleWord<I>(w, block) + k;
    e += std::rotl(a, 5) + f;
    b = std::rotl(b, 30);
}

// Five rounds bring the working variables back to their starting roles.
template <int I>
[[gnu::always_inline]] inline void FiveRounds(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e,
                                              uint32_t* w, const unsigned char* block) {
    // The round just done left its result in e, so the next call passes e in first place and the
    // old a in second. After the fifth call each name holds its own role again.
    Round<I>(a, b, c, d, e, w, block);
    Round<I + 1>(e, a, b, c, d, w, block);
    Round<I + 2>(d, e, a, b, c, w, block);
    Round<I + 3>(c, d, e, a, b, w, block);
    Round<I + 4>(b, c, d, e, a, w, block);
}

// The comma fold runs its groups from left to right, as the word ring requires. Groups 0 to 15
// start at rounds 0, 5, up to 75, which makes 80 rounds.
template <int... Groups>
[[gnu::always_inline]] inline void AllRounds(std::integer_sequence<int, Groups...>, uint32_t& a, uint32_t& b,
                                             uint32_t& c, uint32_t& d, uint32_t& e, uint32_t* w,
                                             const unsigned char* block) {
    (FiveRounds<Groups * 5>(a, b, c, d, e, w, block), ...);
}

// Mixes count blocks into the five state words, adding the values from before each block to the
// result of its rounds. The ring w needs no clearing, since the first 16 rounds fill it.
void CompressPortable(uint32_t* state, const unsigned char* block, std::size_t count) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (; count > 0; --count, block += DigestBlocks::kBlockSize) {
        uint32_t w[16];
        const uint32_t aa = a, bb = b, cc = c, dd = d, ee = e;
        AllRounds(std::make_integer_sequence<int, 16>(), a, b, c, d, e, w, block);
        a += aa;
        b += bb;
        c += cc;
        d += dd;
        e += ee;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
    state[4] = e;
}

#ifdef VANTRO_SHA1_X86_EXTENSIONS

// --- The x86 SHA extensions: four rounds per instruction. Message group i (four words) for i >= 4 is
// msg2(msg1(W[i-4], W[i-3]) ^ W[i-2], W[i-1]); the ring m[] holds the last four groups.

#define VANTRO_SHA_TARGET __attribute__((target("sha,sse4.1")))

template <int Group>
[[gnu::always_inline]] VANTRO_SHA_TARGET inline void FourRounds(__m128i& abcd, __m128i& e, __m128i* m) {
    // Picks the round function and constant inside the instruction, which needs it as a
    // compile-time value. Groups 0 to 4 give 0 and cover rounds 0 to 19; group 19 gives 3.
    constexpr int kFunction = Group / 5;
    __m128i& current = m[Group & 3];
    // Current still holds group i - 4 here. Modulo 4, the offsets 1, 2 and 3 mean the groups 3, 2
    // and 1 back, so group 4 rebuilds m[0] from m[0], m[1], m[2] and m[3].
    if constexpr (Group >= 4) {
        current = _mm_sha1msg1_epu32(current, m[(Group + 1) & 3]);
        current = _mm_xor_si128(current, m[(Group + 2) & 3]);
        current = _mm_sha1msg2_epu32(current, m[(Group + 3) & 3]);
    }
    // The first group adds e directly; later ones derive it from the state four rounds back.
    const __m128i eSum = Group == 0 ? _mm_add_epi32(e, current) : _mm_sha1nexte_epu32(e, current);
    // Saved before the rounds replace abcd: its top lane, a, rotated by 30 becomes the e of the
    // next group.
    e = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, eSum, kFunction);
}

template <int... Groups>
[[gnu::always_inline]] VANTRO_SHA_TARGET inline void AllGroups(std::integer_sequence<int, Groups...>, __m128i& abcd,
                                                               __m128i& e, __m128i* m) {
    (FourRounds<Groups>(abcd, e, m), ...);
}

VANTRO_SHA_TARGET void CompressWithExtensions(uint32_t* state, const unsigned char* block, std::size_t count) {
    // Reverses all 16 bytes of a vector, which turns each big-endian word into a native one and
    // puts the first word in the top lane, where the SHA instructions expect it.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    // The shuffle 0x1b reverses the four words, so a lands in the top lane; the same shuffle
    // undoes it before the store. The fifth word also sits in the top lane of its own vector.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1b);
    __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; count > 0; --count, block += DigestBlocks::kBlockSize) {
        const __m128i abcdSaved = abcd;
        const __m128i eSaved = e;
        const auto* words = reinterpret_cast<const __m128i*>(block);
        __m128i m[4] = {_mm_shuffle_epi8(_mm_loadu_si128(words), byteSwap),
                        _mm_shuffle_epi8(_mm_loadu_si128(words + 1), byteSwap),
                        _mm_shuffle_epi8(_mm_loadu_si128(words + 2), byteSwap),
                        _mm_shuffle_epi8(_mm_loadu_si128(words + 3), byteSwap)};
        AllGroups(std::make_integer_sequence<int, 20>(), abcd, e, m);
        // After the last group e holds the abcd of four rounds earlier, not the final e. This
        // instruction rotates its top lane by 30 and adds the saved e in one go.
        e = _mm_sha1nexte_epu32(e, eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1b));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e, 3));
}

#undef VANTRO_SHA_TARGET

#endif

}  // namespace

// The CPU is asked once, on the first call, and the answer is kept; initialising a local static is
// thread-safe.
bool Sha1::HardwareAvailable() {
#ifdef VANTRO_SHA1_X86_EXTENSIONS
    // Asked of the CPU directly: not every compiler's __builtin_cpu_supports knows "sha".
    static const bool available = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
        // SSSE3 is needed for the byte shuffle and SSE4.1 for the lane extract in
        // CompressWithExtensions, so the SHA bit alone is not enough.
        const bool sse41 = (ecx & bit_SSE4_1) != 0 && (ecx & bit_SSSE3) != 0;
        if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
        return sse41 && (ebx & bit_SHA) != 0;
    }();
    return available;
#else
    return false;
#endif
}

// Starting from the portable function means compress_ is set on every path, including a request
// for Fastest on a CPU without the extensions.
Sha1::Sha1(Sha1Implementation implementation) : compress_(CompressPortable) {
#ifdef VANTRO_SHA1_X86_EXTENSIONS
    if (implementation == Sha1Implementation::Fastest && HardwareAvailable()) compress_ = CompressWithExtensions;
#else
    (void)implementation;
#endif
}

void Sha1::Update(const void* data, std::size_t size) {
    blocks_.Feed(data, size, [this](const unsigned char* p, std::size_t n) { compress_(state_, p, n); });
}

Sha1::Digest Sha1::Finish() {
    // SHA-1 takes its length and words big-endian, unlike MD4. The padding goes through compress_
    // too, so state_ is final only after this call.
    blocks_.Pad(std::endian::big, [this](const unsigned char* p, std::size_t n) { compress_(state_, p, n); });
    Digest digest;
    for (std::size_t i = 0; i < 5; ++i) StoreBigEndian32(digest.data() + 4 * i, state_[i]);
    return digest;
}

}  // namespace vantro::engine::digest
