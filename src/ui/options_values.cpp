#include "ui/options_values.h"

#include "engine/scan/exclude_patterns.h"
#include "ui/layer_names.h"

#include <cctype>
#include <climits>
#include <cstdint>

#include <fmt/format.h>

namespace vantro::ui {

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
    return OptionsValues{settings.Name,          settings.Extension,  settings.IgnoreProtection,
                         settings.Recycle,       settings.AutoDest,   settings.CopyNoWindows,
                         settings.CopyBuffer,    settings.CopyFirst,  settings.ShowReport,
                         settings.CompareMethod, settings.SkipHidden, settings.ExcludePatterns,
                         settings.LogChangesOnly};
}

void StoreOptions(const OptionsValues& values, SyncSettings& settings) {
    settings.Name = values.Name;
    settings.Extension = values.Extension;
    settings.IgnoreProtection = values.IgnoreProtection;
    settings.Recycle = values.Recycle;
    settings.AutoDest = values.AutoDest;
    settings.CopyNoWindows = values.CopyNoWindows;
    settings.CopyBuffer = values.CopyBuffer;
    settings.CopyFirst = values.CopyFirst;
    settings.ShowReport = values.ShowReport;
    settings.CompareMethod = values.CompareMethod;
    settings.SkipHidden = values.SkipHidden;
    settings.ExcludePatterns = values.ExcludePatterns;
    settings.LogChangesOnly = values.LogChangesOnly;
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

}  // namespace vantro::ui
