// The walk's name rules: hidden names, the extension list and the name filter.
#include "engine/scan/walk_filter.h"

#include <algorithm>

#include "engine/layer_names.h"
#include "engine/scan/entry_names.h"

namespace vantro::engine::scan {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void LowerInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(), LowerAscii);
}

// Both texts already lower-cased. The first occurrence of the extension decides, and it must be a
// whole entry of the list; a name without extension passes only a list whose first entry is ".".
bool ExtensionListed(std::string_view lowerName, std::string_view lowerList) {
    const std::size_t dot = lowerName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : lowerName.substr(dot);
    const std::size_t position = lowerList.find(extension);
    if (position == std::string_view::npos || position >= lowerList.size() || lowerList[position] != '.') return false;
    const std::size_t end = position + std::max<std::size_t>(extension.size(), 1);
    return end == lowerList.size() || lowerList[end] == ';';
}

}  // namespace

LoweredScanFilter LowerScanFilter(const ScanFilter& filter) {
    LoweredScanFilter lowered;
    lowered.FilterNames = filter.NameFilter != "*";
    lowered.FilterExtensions = filter.ExtensionFilter != "*";
    LowerInto(filter.NameFilter, lowered.Name);
    LowerInto(filter.ExtensionFilter, lowered.Extensions);
    lowered.SkipHidden = filter.SkipHidden;
    return lowered;
}

bool AcceptsName(std::string_view name, const LoweredScanFilter& filter, std::string& scratch) {
    if (name.empty() || IsSkippedHiddenName(name, filter.SkipHidden)) return false;
    if (!filter.FilterNames && !filter.FilterExtensions) return true;
    LowerInto(name, scratch);
    if (filter.FilterExtensions && !ExtensionListed(scratch, filter.Extensions)) return false;
    if (filter.FilterNames && scratch.find(filter.Name) == std::string::npos) return false;
    return true;
}

bool PassesAcceptanceTest(std::string_view name, const ScanFilter& filter) {
    std::string scratch;
    return AcceptsName(name, LowerScanFilter(filter), scratch);
}

}  // namespace vantro::engine::scan
