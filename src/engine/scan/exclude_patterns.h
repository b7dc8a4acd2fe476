#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/layer_names.h"

namespace vantro::engine::scan {

// A list of exclude patterns read with .gitignore's rules: "*" and "?" never match "/", "[...]"
// and "[!...]" are classes, "**" spans folders ("**/x", "a/**/b", "a/**"); a pattern with a "/" at
// its start or in its middle is matched against the path from the root, any other against the name
// at any depth; a trailing "/" matches folders only; "!" takes an earlier exclusion back; the last
// matching pattern wins. "\" makes the next byte plain; a pattern beginning with "#" is a comment.
// Names are bytes; letter case counts.
class ExcludePatterns {
public:
    ExcludePatterns() = default;
    explicit ExcludePatterns(const std::vector<std::string>& patterns);

    [[nodiscard]] bool Empty() const { return patterns_.empty(); }

    // The entry itself, its path relative to the root without a "/" at either end. The folders above
    // it are not asked: a walk never enters an excluded folder.
    [[nodiscard]] bool Excludes(std::string_view relativePath, bool isFolder) const;

    // A catalogue row's path (a folder row ends with "/", the root's own row is empty): the entry or
    // any folder above it. A pattern cannot take back what lies in an excluded folder.
    [[nodiscard]] bool ExcludesRow(std::string_view rowPath) const;

private:
    struct Pattern {
        std::vector<std::string> Segments;  // "**" stands alone as a segment spanning folders
        bool Negated = false;
        bool FoldersOnly = false;
        bool Anchored = false;  // against the whole path, else against the last name
    };
    [[nodiscard]] static bool Matches(const Pattern& pattern, std::string_view path, bool isFolder);

    std::vector<Pattern> patterns_;
};

// The patterns of an exclude file: one a line, "\n" or "\r\n"; blank lines and lines beginning
// with "#" are left out.
[[nodiscard]] std::vector<std::string> ExcludeFileLines(std::string_view text);

enum class CommentLines { Keep, Drop };
// The non-blank lines of a text (LF or CR LF), "#" lines kept or dropped.
[[nodiscard]] std::vector<std::string> PatternLines(std::string_view text, CommentLines comments);

// Whether one name matches one glob segment ("*", "?", classes, "\" escapes).
[[nodiscard]] bool NameMatchesGlob(std::string_view glob, std::string_view name);

}  // namespace vantro::engine::scan
