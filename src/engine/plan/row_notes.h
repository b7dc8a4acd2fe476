#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/layer_names.h"

namespace vantro::engine::plan {

// What the comparison learnt about a row beyond its mark, for the copy phase: names that differ only
// in letter case, and entries of another kind in the way. Only trees where such rows occur get notes,
// so every other run carries none. The copy carries a noted row out once the rows before it are done.
struct RowNote {
    enum class Kind {
        // An entry of another kind stands at the row's own name and gives way to the row's kind.
        OtherKind,
        // The destination entry the row reached is spelt DestinationPath; it takes the row's spelling.
        Respell,
        // The destination entry the row reached belongs to another source row, spelt OtherPath.
        Clash,
        // An earlier source row, spelt OtherPath, differs from this one only in letter case; whether
        // the two can both live in the destination only the copy can tell.
        LaterSpelling,
    };
    Kind What = Kind::OtherKind;
    std::string OtherPath;
};

class RowNotes {
public:
    void Clear();
    void Add(std::string sourcePath, RowNote note);
    [[nodiscard]] std::optional<RowNote> Find(std::string_view sourcePath) const;
    [[nodiscard]] bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, RowNote, std::less<>> notes_;
};

}  // namespace vantro::engine::plan
