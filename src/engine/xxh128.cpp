/*
 * Computes a 128-bit XXH3 hash over data fed in pieces, keeping the library's streaming state
 * behind a pointer that moves with the object.
 */
#include "engine/xxh128.h"

#include <xxhash.h>

#include <cstring>
#include <new>

namespace vantro {

struct Xxh128::State {
    State() : Raw(XXH3_createState()) {
        if (Raw == nullptr) throw std::bad_alloc();
        // A newly created state is not ready for updates until it is reset.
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
    // An empty piece leaves the hash unchanged, so its data pointer is never looked at.
    if (size != 0) XXH3_128bits_update(state_->Raw, data, size);
}

Xxh128::Digest Xxh128::Finish() {
    XXH128_canonical_t canonical;
    // The canonical form is big-endian, so the digest bytes are the same on every machine.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_->Raw));
    Digest digest{};
    static_assert(sizeof canonical.digest == kDigestSize);
    std::memcpy(digest.data(), canonical.digest, kDigestSize);
    return digest;
}

}  // namespace vantro
