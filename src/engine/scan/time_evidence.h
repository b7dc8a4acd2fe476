#pragma once

#include <cstdint>

#include "engine/layer_names.h"
#include "fs/entry_info.h"

namespace vantro::engine::scan {

// True for a time on an even whole second, as a FAT file system keeps them.
[[nodiscard]] constexpr bool IsEvenWholeSecond(FileTime time) {
    return time.IsEvenWholeSecond();
}

// What a scan saw of one side's file modification times.
struct TimeEvidence {
    std::uint64_t Files = 0;
    bool AllEvenWholeSeconds = true;

    void See(bool evenWholeSecond) {
        ++Files;
        AllEvenWholeSeconds = AllEvenWholeSeconds && evenWholeSecond;
    }
    // Enough files, all on even whole seconds: the side's times were cut to two seconds.
    [[nodiscard]] bool LooksCutToTwoSeconds() const { return Files >= 20 && AllEvenWholeSeconds; }
};

}  // namespace vantro::engine::scan
