#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vantro {

// Why the comparison marked a source row, by the first test that fired in the order missing, size,
// date, content, kind. None for an unmarked row.
enum class CopyReason : std::uint8_t { None, Missing, Size, Date, Content, Kind };

// One reason per source row the latest comparison marked, by the row's path: a front end that lists
// the plan reads it, the plan itself stays in the catalogue's marks. A path the comparison did not
// mark (a row marked by hand, or a catalogue loaded since) has none.
class CopyReasons {
public:
    void Clear();
    void Set(std::string_view path, CopyReason reason);
    [[nodiscard]] CopyReason Get(std::string_view path) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, CopyReason, Hash, std::equal_to<>> reasons_;
};

}  // namespace vantro
