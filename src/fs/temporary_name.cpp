/*
 * Builds the names of temporary copies and reads the process number back out, accepting a name
 * only if it fits the pattern to its last character.
 */
#include "fs/temporary_name.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

namespace vantro::fs {

namespace {

// Reads a run of decimal digits without sign or leading "+"; advances text past them.
std::optional<unsigned long long> TakeNumber(std::string_view& text) {
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or blank for an unsigned value; no digits, or a number too large
    // for the type, gives nothing.
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

}  // namespace

std::string TemporaryCopyName(long process, unsigned long sequence) {
    return fmt::format("{}{}.{}", kTemporaryCopyPrefix, process, sequence);
}

std::optional<long> OwnerOfTemporaryCopy(std::string_view name) {
    if (!name.starts_with(kTemporaryCopyPrefix)) return std::nullopt;
    name.remove_prefix(kTemporaryCopyPrefix.size());
    const std::optional<unsigned long long> process = TakeNumber(name);
    // The largest process number Linux gives out.
    constexpr unsigned long long kLargestProcess = 4194304;
    // Checked before the cast, so the value always fits in a long.
    if (!process || *process == 0 || *process > kLargestProcess) return std::nullopt;
    if (name.empty() || name.front() != '.') return std::nullopt;
    name.remove_prefix(1);
    // The sequence must be a number with nothing after it: after the prefix, "4711.3" gives 4711,
    // while "4711.3x" and "4711." give nothing.
    if (!TakeNumber(name) || !name.empty()) return std::nullopt;
    return static_cast<long>(*process);
}

}  // namespace vantro::fs
