#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/layer_names.h"

namespace vantro::engine::plan {

// Why the comparison marked a source row, by the first test that fired in the order missing, size,
// date, content, kind. None for an unmarked row.
enum class CopyReason : std::uint8_t { None, Missing, Size, Date, Content, Kind };

// Why the latest comparison marked each source row, by the row's path: a front end that lists the
// plan reads it, the plan itself stays in the catalogue's marks. Only the reasons beyond "missing" are
// kept (a first mirror marks every row so, and would double its memory): a marked row without one,
// marked by hand or in a catalogue loaded since included, counts as missing.
class CopyReasons {
public:
    void Clear();
    void Set(std::string_view path, CopyReason reason);
    // The reason of a row of this path, marked or not.
    [[nodiscard]] CopyReason Of(std::string_view path, bool marked) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, CopyReason, Hash, std::equal_to<>> reasons_;
};

}  // namespace vantro::engine::plan
