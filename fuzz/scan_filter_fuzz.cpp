// The acceptance test over arbitrary names and filter texts: it must never read outside its texts,
// and its folding must keep to ASCII (a name passes or fails alike under either case of A to Z).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/scan/folder_walker.h"

namespace {

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Three texts separated by NUL bytes: name, name filter, extension list; the name's length decides
    // whether hidden names are skipped.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\0');
    if (first == std::string_view::npos) return 0;
    const std::size_t second = input.find('\0', first + 1);
    if (second == std::string_view::npos) return 0;
    const std::string_view name = input.substr(0, first);
    vantro::engine::scan::ScanFilter filter;
    filter.NameFilter = std::string(input.substr(first + 1, second - first - 1));
    filter.ExtensionFilter = std::string(input.substr(second + 1));
    filter.SkipHidden = name.size() % 2 == 1;

    const bool passes = vantro::engine::scan::PassesAcceptanceTest(name, filter);
    vantro::engine::scan::ScanFilter upper = filter;
    if (upper.NameFilter != "*") upper.NameFilter = UpperAscii(filter.NameFilter);
    if (upper.ExtensionFilter != "*") upper.ExtensionFilter = UpperAscii(filter.ExtensionFilter);
    if (vantro::engine::scan::PassesAcceptanceTest(UpperAscii(name), upper) != passes) std::abort();
    if (filter.SkipHidden && passes && !name.empty() && name.front() == '.') std::abort();
    // Skipping hidden names only ever takes names away.
    vantro::engine::scan::ScanFilter skipping = filter;
    skipping.SkipHidden = true;
    if (vantro::engine::scan::PassesAcceptanceTest(name, skipping) && !passes) std::abort();
    return 0;
}
