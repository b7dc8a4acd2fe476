#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/layer_names.h"

namespace vantro::engine::digest {

// The 64-byte block framing shared by MD4, MD5 and SHA-1: collects the bytes fed in, hands whole
// blocks to the compression function (straight from the caller's memory whenever no partial block is
// pending, so large reads are never copied), and appends the standard padding and 64-bit length.
class DigestBlocks {
public:
    static constexpr std::size_t kBlockSize = 64;

    // compress(const unsigned char* blocks, std::size_t count) consumes count whole blocks.
    template <typename Compress>
    void Feed(const void* data, std::size_t size, Compress&& compress) {
        if (size == 0) return;  // data may then be null, which memcpy must not see
        const auto* bytes = static_cast<const unsigned char*>(data);
        totalBytes_ += size;
        if (pendingSize_ > 0) {
            const std::size_t take = size < kBlockSize - pendingSize_ ? size : kBlockSize - pendingSize_;
            std::memcpy(pending_ + pendingSize_, bytes, take);
            pendingSize_ += take;
            bytes += take;
            size -= take;
            if (pendingSize_ < kBlockSize) return;
            compress(pending_, 1);
            pendingSize_ = 0;
        }
        if (size >= kBlockSize) {
            compress(bytes, size / kBlockSize);
            bytes += size - size % kBlockSize;
            size %= kBlockSize;
        }
        if (size > 0) {
            std::memcpy(pending_, bytes, size);
            pendingSize_ = size;
        }
    }

    // Appends 0x80, zeros and the message length in bits (modulo 2^64) in the given byte order.
    template <typename Compress>
    void Pad(std::endian lengthOrder, Compress&& compress) {
        const std::uint64_t bits = totalBytes_ * 8;
        pending_[pendingSize_++] = 0x80;
        if (pendingSize_ > kBlockSize - 8) {
            std::memset(pending_ + pendingSize_, 0, kBlockSize - pendingSize_);
            compress(pending_, 1);
            pendingSize_ = 0;
        }
        std::memset(pending_ + pendingSize_, 0, kBlockSize - 8 - pendingSize_);
        for (int i = 0; i < 8; ++i) {
            const int shift = lengthOrder == std::endian::little ? 8 * i : 8 * (7 - i);
            pending_[kBlockSize - 8 + i] = static_cast<unsigned char>(bits >> shift);
        }
        compress(pending_, 1);
        pendingSize_ = 0;
    }

private:
    unsigned char pending_[kBlockSize] = {};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// Word loads for the compression functions; unaligned input is fine.
[[nodiscard]] inline std::uint32_t LoadLittleEndian32(const unsigned char* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    return value;
}

[[nodiscard]] inline std::uint32_t LoadBigEndian32(const unsigned char* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap32(value);
    return value;
}

inline void StoreLittleEndian32(unsigned char* p, std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    std::memcpy(p, &value, sizeof value);
}

inline void StoreBigEndian32(unsigned char* p, std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap32(value);
    std::memcpy(p, &value, sizeof value);
}

}  // namespace vantro::engine::digest
