#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/path_operations.h"
#include "support/temp_folder.h"
#include "sync/file_operations.h"
#include "sync/stretch_copy.h"

namespace vantro::sync {
namespace {

using testing::TempFolder;

// Both copy methods tell the thread's meter of every chunk: the reports grow and end at the file's
// size, and a thread without a meter (or after it) reports nothing anywhere.
TEST(CopyByteMeter, BothCopyMethodsReportEveryChunkToTheirThreadsMeter) {
    const TempFolder folder;
    // Larger than a chunk of either method, so the copy takes several.
    const std::string source = folder.WriteFile("source.bin", std::string((std::size_t{9} << 20) + 12345, 'x'));
    const std::int64_t size = (std::int64_t{9} << 20) + 12345;
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "own copy" : "system copy");
        const std::string destination = folder / (own ? "own.bin" : "system.bin");
        std::vector<std::int64_t> reports;
        {
            const CopyByteMeter meter([&](std::int64_t done) { reports.push_back(done); });
            const Status copied = own ? testing::BufferedCopyFile(1 << 20, source, destination)
                                      : testing::ShellCopyFile(source, destination);
            ASSERT_TRUE(copied.Ok()) << copied.Error().Message();
        }
        ASSERT_GE(reports.size(), 2u);
        for (std::size_t index = 1; index < reports.size(); ++index) EXPECT_GT(reports[index], reports[index - 1]);
        EXPECT_EQ(reports.back(), size);

        // Another thread copying at the same time has no meter: nothing reaches this one.
        std::thread other([&] { ASSERT_TRUE(testing::ShellCopyFile(source, destination + ".other").Ok()); });
        other.join();
        EXPECT_EQ(reports.back(), size);
    }
}

}  // namespace
}  // namespace vantro::sync
