#include "sync/temporary_copy_name.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "sync/file_operations.h"

namespace vantro {

namespace {

// Reads a run of decimal digits without sign or leading "+"; advances text past them.
std::optional<unsigned long long> TakeNumber(std::string_view& text) {
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

}  // namespace

std::string TemporaryCopyName(pid_t process, unsigned long sequence) {
    return fmt::format("{}{}.{}", kTemporaryCopyPrefix, process, sequence);
}

std::optional<pid_t> OwnerOfTemporaryCopy(std::string_view name) {
    if (!name.starts_with(kTemporaryCopyPrefix)) return std::nullopt;
    name.remove_prefix(kTemporaryCopyPrefix.size());
    const std::optional<unsigned long long> process = TakeNumber(name);
    if (!process || *process == 0 || *process > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()))
        return std::nullopt;
    if (name.empty() || name.front() != '.') return std::nullopt;
    name.remove_prefix(1);
    if (!TakeNumber(name) || !name.empty()) return std::nullopt;
    return static_cast<pid_t>(*process);
}

std::string_view FolderPartOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

}  // namespace vantro
