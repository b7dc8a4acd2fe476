#include "engine/digest/xxh128.h"

#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

#include <cstring>
#include <new>

namespace vantro::engine::digest {

struct Xxh128::State {
    State() : Raw(XXH3_createState()) {
        if (Raw == nullptr) throw std::bad_alloc();
        XXH3_128bits_reset(Raw);
    }
    ~State() { XXH3_freeState(Raw); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    XXH3_state_t* Raw;
};

Xxh128::Xxh128() : state_(std::make_unique<State>()) {}
Xxh128::~Xxh128() = default;
Xxh128::Xxh128(Xxh128&&) noexcept = default;
Xxh128& Xxh128::operator=(Xxh128&&) noexcept = default;

void Xxh128::Update(const void* data, std::size_t size) {
    if (size == 0) return;
#if defined(__x86_64__)
    // The library's plain entry point is built for the oldest x86-64; this one picks AVX2 or AVX-512
    // where the CPU has them, about a third faster on long inputs.
    XXH3_128bits_update_dispatch(state_->Raw, data, size);
#else
    XXH3_128bits_update(state_->Raw, data, size);
#endif
}

Xxh128::Digest Xxh128::Finish() {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_->Raw));
    Digest digest{};
    static_assert(sizeof canonical.digest == kDigestSize);
    std::memcpy(digest.data(), canonical.digest, kDigestSize);
    return digest;
}

}  // namespace vantro::engine::digest
