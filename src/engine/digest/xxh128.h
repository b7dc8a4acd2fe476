#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/layer_names.h"

namespace vantro::engine::digest {

// XXH3-128 (libxxhash), fed in pieces of any size. Finish() gives the canonical big-endian bytes, so
// the hex text matches what other tools print for the same file; the object is then spent.
class Xxh128 {
public:
    static constexpr std::size_t kDigestSize = 16;
    using Digest = std::array<std::uint8_t, kDigestSize>;

    Xxh128();
    ~Xxh128();
    Xxh128(Xxh128&&) noexcept;
    Xxh128& operator=(Xxh128&&) noexcept;

    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    [[nodiscard]] Digest Finish();

private:
    // The library's state is large and aligned; it stays behind a pointer so its header stays out of
    // every file that includes this one.
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vantro::engine::digest
