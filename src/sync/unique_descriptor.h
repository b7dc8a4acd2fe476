#pragma once

#include <unistd.h>

#include <utility>

namespace vantro {

// Owns one open file descriptor and closes it on destruction; Release() hands it over, Close()
// closes it now and reports the result (a late write error can surface only there).
class UniqueDescriptor {
public:
    UniqueDescriptor() = default;
    explicit UniqueDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~UniqueDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
        if (this != &other) {
            if (descriptor_ >= 0) ::close(descriptor_);
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

    [[nodiscard]] int Get() const { return descriptor_; }
    [[nodiscard]] bool IsOpen() const { return descriptor_ >= 0; }
    [[nodiscard]] int Release() { return std::exchange(descriptor_, -1); }
    // 0 on success, else -1 with errno set; the descriptor is gone either way.
    [[nodiscard]] int Close() { return descriptor_ >= 0 ? ::close(std::exchange(descriptor_, -1)) : 0; }

private:
    int descriptor_ = -1;
};

}  // namespace vantro
