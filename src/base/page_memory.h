#pragma once

#include <cstddef>
#include <new>

namespace vantro {

// Whole pages straight from the system, given back to it when freed. For buffers one thread fills
// and another frees: from the ordinary heap, their memory would stay with the filling thread's heap
// after they are freed, where the freeing thread's later allocations cannot reuse it.
[[nodiscard]] void* TakePages(std::size_t bytes);
void GivePagesBack(void* pages, std::size_t bytes) noexcept;

// An allocator for containers whose storage is such a buffer. Each allocation is at least a page:
// reserve the capacity a container needs once, not by many small growths.
template <typename T>
struct PageAllocator {
    using value_type = T;
    PageAllocator() = default;
    template <typename U>
    explicit PageAllocator(const PageAllocator<U>& /*other*/) {}
    [[nodiscard]] T* allocate(std::size_t count) { return static_cast<T*>(TakePages(count * sizeof(T))); }
    void deallocate(T* pointer, std::size_t count) noexcept { GivePagesBack(pointer, count * sizeof(T)); }
    template <typename U>
    bool operator==(const PageAllocator<U>& /*other*/) const {
        return true;
    }
};

}  // namespace vantro
