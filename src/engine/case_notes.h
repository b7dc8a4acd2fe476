#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vantro {

// What the comparison learnt about names that differ only in letter case, for the copy phase. Only
// trees where such names meet get notes, so every other run carries none.
struct CaseNote {
    enum class Kind {
        // The destination entry the row reached is spelt DestinationPath; it takes the row's spelling.
        Respell,
        // The destination entry the row reached belongs to another source row, spelt OtherPath.
        Clash,
        // An earlier source row, spelt OtherPath, differs from this one only in letter case; whether
        // the two can both live in the destination only the copy can tell.
        LaterSpelling,
    };
    Kind What = Kind::Respell;
    std::string OtherPath;
};

class CaseNotes {
public:
    void Clear();
    void Add(std::string sourcePath, CaseNote note);
    [[nodiscard]] std::optional<CaseNote> Find(std::string_view sourcePath) const;
    [[nodiscard]] bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, CaseNote, std::less<>> notes_;
};

}  // namespace vantro
