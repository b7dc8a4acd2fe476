#include "fs/mount_table.h"

#include <cerrno>
#include <charconv>

#include "fs/document_file.h"

namespace vantro::fs {

namespace {

std::string_view NextField(std::string_view& line) {
    const std::size_t end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    return field;
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The kernel writes a space, tab, newline and backslash in a path as "\ooo".
std::string Unescaped(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) && IsOctalDigit(field[i + 2]) &&
            IsOctalDigit(field[i + 3])) {
            text.push_back(
                static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

}  // namespace

std::optional<std::string> MountPointIn(std::string_view mountinfo, std::uint64_t mountId) {
    while (!mountinfo.empty()) {
        const std::size_t end = mountinfo.find('\n');
        std::string_view line = mountinfo.substr(0, end);
        mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
        // "id parent major:minor root mount-point options ..."
        const std::string_view id = NextField(line);
        std::uint64_t number = 0;
        const auto [last, error] = std::from_chars(id.data(), id.data() + id.size(), number);
        if (error != std::errc{} || last != id.data() + id.size() || number != mountId) continue;
        NextField(line);
        NextField(line);
        NextField(line);
        const std::string_view point = NextField(line);
        if (point.empty()) return std::nullopt;
        return Unescaped(point);
    }
    return std::nullopt;
}

Result<std::string> MountPointOf(std::uint64_t mountId) {
    static const std::string kTable = "/proc/self/mountinfo";
    std::string mountinfo;
    if (!ReadRegularFile(kTable, mountinfo)) return OsError{EIO, "read", kTable};
    std::optional<std::string> point = MountPointIn(mountinfo, mountId);
    if (!point) return OsError{ENOENT, "mountinfo", kTable};
    return std::move(*point);
}

}  // namespace vantro::fs
