/*
 * Checks that page-backed memory serves standard containers that one thread fills and another
 * releases, and that a zero-byte request still yields writable memory.
 */
#include "base/page_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vantro {
namespace {

// Filled on one thread and freed on another, as the scan's chunks are; contents survive growth.
TEST(PageMemory, ContainersGrowAndAreFreedOnAnotherThread) {
    std::vector<std::uint32_t, PageAllocator<std::uint32_t>> numbers;
    std::basic_string<char, std::char_traits<char>, PageAllocator<char>> text;
    std::thread filler([&] {
        for (std::uint32_t i = 0; i < 100000; ++i) numbers.push_back(i);
        for (int i = 0; i < 5000; ++i) text.append("name/");
    });
    // Neither container has a lock, so the reads below must wait for this join.
    filler.join();
    ASSERT_EQ(numbers.size(), 100000U);
    EXPECT_EQ(numbers[99999], 99999U);
    EXPECT_EQ(text.size(), 25000U);
    // 5000 appends of five characters make 25000, so the last one starts at 24995.
    EXPECT_EQ(text.substr(24995), "name/");
    numbers = {};
    text.clear();
    // clear() alone keeps the capacity; this asks for its release.
    text.shrink_to_fit();
}

TEST(PageMemory, AnEmptyRequestStillGivesPages) {
    void* pages = TakePages(0);
    ASSERT_NE(pages, nullptr);
    // A non-null pointer could still be unusable, so one byte is written.
    static_cast<char*>(pages)[0] = 'x';
    GivePagesBack(pages, 0);
}

}  // namespace
}  // namespace vantro
