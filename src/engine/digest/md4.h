#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/digest/digest_blocks.h"
#include "engine/layer_names.h"

namespace vantro::engine::digest {

// MD4 (RFC 1320), fed in pieces of any size. Finish() ends the message; the object is then spent.
class Md4 {
public:
    static constexpr std::size_t kDigestSize = 16;
    using Digest = std::array<std::uint8_t, kDigestSize>;

    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    [[nodiscard]] Digest Finish();

private:
    std::uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    DigestBlocks blocks_;
};

}  // namespace vantro::engine::digest
