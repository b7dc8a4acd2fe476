#include "ui/options_values.h"

#include "engine/scan/exclude_patterns.h"

#include <cctype>
#include <climits>
#include <cstdint>

#include <fmt/format.h>

namespace vantro {

int CopyBufferFromText(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])) != 0) ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // Accumulated as a magnitude that stops growing once it is past any int.
    std::int64_t magnitude = 0;
    constexpr std::int64_t kBeyondInt = std::int64_t{INT_MAX} + 2;
    for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])) != 0; ++position) {
        if (magnitude < kBeyondInt) magnitude = magnitude * 10 + (text[position] - '0');
    }
    if (negative || magnitude < 1) return kDefaultCopyBuffer;
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

std::string CopyBufferText(int copyBuffer) {
    return fmt::format("{}", copyBuffer);
}

std::string ExcludeText(const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& pattern : patterns) {
        if (!text.empty()) text.push_back('\n');
        text.append(pattern);
    }
    return text;
}

// "#" lines stay: they are comments the user wrote and are ignored when matching.
std::vector<std::string> ExcludePatternsFromText(std::string_view text) {
    return PatternLines(text, CommentLines::Keep);
}

OptionsValues OptionsFrom(const SyncSettings& settings) {
    OptionsValues values;
    for (const OptionEntry& option : kOptionTable)
        if (InOptionsDialog(option.Control)) CopyOption(option, settings, values);
    return values;
}

void StoreOptions(const OptionsValues& values, SyncSettings& settings) {
    for (const OptionEntry& option : kOptionTable)
        if (InOptionsDialog(option.Control)) CopyOption(option, values, settings);
}

OptionsWorkingCopy::OptionsWorkingCopy(const SyncSettings& settings, const FontSettings& mainFonts,
                                       FontSettings& workingFonts)
    : values_(OptionsFrom(settings)), mainOwnHeight_(mainFonts.OwnHeight()), workingFonts_(workingFonts) {
    mainFonts.CopyTo(workingFonts_);
}

void OptionsWorkingCopy::ChooseFont(const FontDescription& chosen) {
    workingFonts_.SetUseFontHeight(chosen.Height != mainOwnHeight_);
    workingFonts_.TakeFont(chosen);
}

void OptionsWorkingCopy::ResetFont() {
    workingFonts_.SetUseFontHeight(false);
    workingFonts_.Rebuild();
}

void OptionsWorkingCopy::Commit(SyncSettings& settings, FontSettings& mainFonts) const {
    StoreOptions(values_, settings);
    workingFonts_.CopyTo(mainFonts);
}

}  // namespace vantro
