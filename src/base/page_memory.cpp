/*
 * Maps private, zero-filled memory from the system and releases it; a failed request throws
 * std::bad_alloc.
 */
#include "base/page_memory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace vantro {

void* TakePages(std::size_t bytes) {
    // mmap refuses a length of zero, so an empty request takes one byte; GivePagesBack makes the
    // same substitution when unmapping.
    if (bytes == 0) bytes = 1;
#ifdef _WIN32
    void* pages = ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (pages == nullptr) throw std::bad_alloc();
#else
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
#endif
    return pages;
}

void GivePagesBack(void* pages, std::size_t bytes) noexcept {
    if (pages == nullptr) return;
#ifdef _WIN32
    static_cast<void>(bytes);
    ::VirtualFree(pages, 0, MEM_RELEASE);
#else
    ::munmap(pages, bytes == 0 ? 1 : bytes);
#endif
}

}  // namespace vantro
