#include "engine/scan/exclude_patterns.h"

#include <cstddef>

namespace vantro::engine::scan {

namespace {

// Where the class starting at glob[at] == '[' ends (the index after its "]"), or npos when it is
// not closed: the "[" is then a plain byte. A "]" right after "[" or "[!" belongs to the class.
std::size_t ClassEnd(std::string_view glob, std::size_t at) {
    std::size_t i = at + 1;
    if (i < glob.size() && (glob[i] == '!' || glob[i] == '^')) ++i;
    if (i < glob.size() && glob[i] == ']') ++i;
    for (; i < glob.size(); ++i) {
        if (glob[i] == '\\' && i + 1 < glob.size()) {
            ++i;
        } else if (glob[i] == ']') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

bool InClass(std::string_view glob, std::size_t at, std::size_t end, unsigned char byte) {
    std::size_t i = at + 1;
    bool negated = false;
    if (glob[i] == '!' || glob[i] == '^') {
        negated = true;
        ++i;
    }
    bool found = false;
    const std::size_t last = end - 1;  // the closing "]"; one first in the class is a member
    while (i < last) {
        unsigned char low = static_cast<unsigned char>(glob[i]);
        if (low == '\\' && i + 1 < last) low = static_cast<unsigned char>(glob[++i]);
        ++i;
        unsigned char high = low;
        if (i + 1 < last && glob[i] == '-') {
            high = static_cast<unsigned char>(glob[i + 1]);
            i += 2;
            if (high == '\\' && i < last) high = static_cast<unsigned char>(glob[i++]);
        }
        if (byte >= low && byte <= high) found = true;
    }
    return found != negated;
}

// The segments of a path or pattern; a pattern's "**" segments next to each other are one.
std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) slash = text.size();
        std::string segment(text.substr(start, slash - start));
        if (!(segment == "**" && !segments.empty() && segments.back() == "**")) segments.push_back(std::move(segment));
        start = slash + 1;
    }
    return segments;
}

// Trailing blanks are left out unless the last is escaped.
std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        std::size_t backslashes = 0;
        for (std::size_t i = text.size() - 1; i > 0 && text[i - 1] == '\\'; --i) ++backslashes;
        if (backslashes % 2 == 1) break;
        text.remove_suffix(1);
    }
    return text;
}

// The glob index after the element at glob[g] when it matches the one byte, else npos. A "*" is no
// such element: the caller widens it.
[[nodiscard]] std::size_t AfterElementMatching(std::string_view glob, std::size_t g, char byte) {
    const char c = glob[g];
    if (c == '?') return g + 1;
    if (c == '[') {
        const std::size_t end = ClassEnd(glob, g);
        // An unclosed "[" is a plain byte.
        if (end == std::string_view::npos) return byte == '[' ? g + 1 : std::string_view::npos;
        return InClass(glob, g, end, static_cast<unsigned char>(byte)) ? end : std::string_view::npos;
    }
    const std::size_t literal = c == '\\' && g + 1 < glob.size() ? g + 1 : g;
    return glob[literal] == byte ? literal + 1 : std::string_view::npos;
}

[[nodiscard]] std::string_view LastName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// reach[j]: the globs so far can cover the first j names.
using Reach = std::vector<bool>;

enum class EmptySpan { Allowed, Refused };

// A "**" covers any number of names; at the pattern's end at least one ("a/**" is what lies inside
// a, not a itself).
[[nodiscard]] Reach ReachAfterSpan(const Reach& reach, EmptySpan empty) {
    Reach next(reach.size(), false);
    bool reached = false;
    for (std::size_t j = 0; j < reach.size(); ++j) {
        const bool reachedBefore = reached;
        reached = reached || reach[j];
        next[j] = empty == EmptySpan::Allowed ? reached : reachedBefore;
    }
    return next;
}

[[nodiscard]] Reach ReachAfterName(const Reach& reach, std::string_view glob, const std::vector<std::string>& names) {
    Reach next(reach.size(), false);
    for (std::size_t j = 0; j < names.size(); ++j)
        if (reach[j] && NameMatchesGlob(glob, names[j])) next[j + 1] = true;
    return next;
}

// Whether the globs, "**" among them, cover exactly the names.
[[nodiscard]] bool SegmentsMatchNames(const std::vector<std::string>& globs, const std::vector<std::string>& names) {
    Reach reach(names.size() + 1, false);
    reach[0] = true;
    for (std::size_t g = 0; g < globs.size(); ++g) {
        if (globs[g] != "**")
            reach = ReachAfterName(reach, globs[g], names);
        else
            reach = ReachAfterSpan(reach, g + 1 == globs.size() ? EmptySpan::Refused : EmptySpan::Allowed);
    }
    return reach[names.size()];
}

}  // namespace

bool NameMatchesGlob(std::string_view glob, std::string_view name) {
    std::size_t g = 0;
    std::size_t n = 0;
    // The last "*" and the name position it is tried at, to widen it on a mismatch.
    std::size_t starGlob = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (g < glob.size() && glob[g] == '*') {
            starGlob = ++g;
            starName = n;
            continue;
        }
        const std::size_t after = g < glob.size() ? AfterElementMatching(glob, g, name[n]) : std::string_view::npos;
        if (after != std::string_view::npos) {
            g = after;
            ++n;
            continue;
        }
        if (starGlob == std::string_view::npos) return false;
        g = starGlob;
        n = ++starName;
    }
    while (g < glob.size() && glob[g] == '*') ++g;
    return g == glob.size();
}

ExcludePatterns::ExcludePatterns(const std::vector<std::string>& patterns) {
    for (const std::string& text : patterns) {
        std::string_view rest = WithoutTrailingBlanks(text);
        if (rest.starts_with('#')) continue;  // a comment; "\#" is a name beginning with "#"
        Pattern pattern;
        if (rest.starts_with('!')) {
            pattern.Negated = true;
            rest.remove_prefix(1);
        }
        if (rest.ends_with('/')) {
            pattern.FoldersOnly = true;
            while (rest.ends_with('/')) rest.remove_suffix(1);
        }
        pattern.Anchored = rest.find('/') != std::string_view::npos;
        while (rest.starts_with('/')) rest.remove_prefix(1);
        if (rest.empty()) continue;
        pattern.Segments = Split(rest);
        patterns_.push_back(std::move(pattern));
    }
}

bool ExcludePatterns::Matches(const Pattern& pattern, std::string_view path, bool isFolder) {
    if (pattern.FoldersOnly && !isFolder) return false;
    if (!pattern.Anchored) return NameMatchesGlob(pattern.Segments.front(), LastName(path));
    return SegmentsMatchNames(pattern.Segments, Split(path));
}

bool ExcludePatterns::Excludes(std::string_view relativePath, bool isFolder) const {
    if (patterns_.empty() || relativePath.empty()) return false;
    for (auto pattern = patterns_.rbegin(); pattern != patterns_.rend(); ++pattern)
        if (Matches(*pattern, relativePath, isFolder)) return !pattern->Negated;
    return false;
}

bool ExcludePatterns::ExcludesRow(std::string_view rowPath) const {
    if (patterns_.empty()) return false;
    const bool isFolder = rowPath.ends_with('/');
    if (isFolder) rowPath.remove_suffix(1);
    for (std::size_t slash = rowPath.find('/'); slash != std::string_view::npos; slash = rowPath.find('/', slash + 1))
        if (Excludes(rowPath.substr(0, slash), true)) return true;
    return Excludes(rowPath, isFolder);
}

std::vector<std::string> PatternLines(std::string_view text, CommentLines comments) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        start = end + 1;
        if (comments == CommentLines::Drop && line.starts_with('#')) continue;
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        lines.emplace_back(line);
    }
    return lines;
}

std::vector<std::string> ExcludeFileLines(std::string_view text) {
    return PatternLines(text, CommentLines::Drop);
}

}  // namespace vantro::engine::scan
