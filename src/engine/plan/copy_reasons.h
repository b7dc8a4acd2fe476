#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/layer_names.h"

namespace vantro::engine::plan {

// Why the comparison marked a source row, by the first test that fired in the order missing, size,
// date, content, kind. None for an unmarked row.
enum class CopyReason : std::uint8_t { None, Missing, Size, Date, Content, Kind };

// One reason per source row of the latest comparison, by the catalogue row it marked; a front end
// that lists the plan reads it, the plan itself stays in the catalogue's marks.
class CopyReasons {
public:
    void Reset(std::size_t rows);
    void Set(std::size_t row, CopyReason reason);
    [[nodiscard]] CopyReason Get(std::size_t row) const;

private:
    mutable std::mutex mutex_;
    std::vector<CopyReason> reasons_;
};

}  // namespace vantro::engine::plan
