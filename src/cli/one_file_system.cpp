#include "cli/one_file_system.h"

namespace vantro::cli {

namespace {

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// mountinfo writes a space, tab, newline or backslash in a path as "\" and three octal digits.
std::string Unescaped(std::string_view field) {
    std::string out;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field[at] == '\\' && at + 3 < field.size() && IsOctal(field[at + 1]) && IsOctal(field[at + 2]) &&
            IsOctal(field[at + 3])) {
            out += static_cast<char>((field[at + 1] - '0') * 64 + (field[at + 2] - '0') * 8 + (field[at + 3] - '0'));
            at += 3;
        } else {
            out += field[at];
        }
    }
    return out;
}

std::string_view Field(std::string_view line, std::size_t wanted) {
    for (std::size_t index = 0; index < wanted; ++index) {
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return {};
        line.remove_prefix(space + 1);
    }
    return line.substr(0, line.find(' '));
}

}  // namespace

std::vector<std::string> MountPointsBelow(std::string_view mountinfo, std::string_view root) {
    std::vector<std::string> below;
    while (!mountinfo.empty()) {
        const std::size_t end = mountinfo.find('\n');
        const std::string_view line = mountinfo.substr(0, end);
        mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
        std::string point = Unescaped(Field(line, 4));
        if (point.empty() || point.back() != '/') point += '/';
        if (point.size() <= root.size() || !point.starts_with(root)) continue;
        point.pop_back();
        below.push_back(point.substr(root.size()));
    }
    return below;
}

std::string ExactFolderPattern(std::string_view relative) {
    std::string pattern = "/";
    for (const char c : relative) {
        if (c != '/') pattern += '\\';
        pattern += c;
    }
    return pattern + '/';
}

}  // namespace vantro::cli
