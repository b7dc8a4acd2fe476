#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/digest/digest_blocks.h"
#include "engine/layer_names.h"

namespace vantro::engine::digest {

enum class Sha1Implementation {
    Fastest,   // the CPU's SHA extensions when present, else the portable code
    Portable,  // plain C++ everywhere (lets tests check both give the same digests)
};

// SHA-1 (FIPS 180-1), fed in pieces of any size. Finish() ends the message; the object is then spent.
class Sha1 {
public:
    static constexpr std::size_t kDigestSize = 20;
    using Digest = std::array<std::uint8_t, kDigestSize>;

    explicit Sha1(Sha1Implementation implementation = Sha1Implementation::Fastest);

    // True when this CPU has the SHA extensions and Fastest uses them.
    [[nodiscard]] static bool HardwareAvailable();

    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    [[nodiscard]] Digest Finish();

private:
    using CompressFunction = void (*)(std::uint32_t* state, const unsigned char* blocks, std::size_t count);

    std::uint32_t state_[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    CompressFunction compress_;
    DigestBlocks blocks_;
};

}  // namespace vantro::engine::digest
