/*
 * Lays the options given on the command line over a SyncSettings and gathers the exclude patterns.
 * Set stores a value together with a bit for its option, and ApplyTo copies just the options whose
 * bit is set, so a given value that equals the default still overrides.
 */
#include "cli/settings_overrides.h"

#include <fmt/format.h>

#include <cstdio>

#include "cli/layer_names.h"
#include "engine/scan/exclude_patterns.h"
#include "fs/document_file.h"

namespace vantro::cli {

namespace {

// "--exclude-from -": the patterns a pipe or a here-document gives.
std::string ReadStandardInput() {
    std::string text;
    char buffer[4096];
    // A short read is not taken for the end; the loop runs until fread gives 0.
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
    return text;
}

}  // namespace

// optionIndex must be below kOptionCount, as it indexes the table unchecked.
void SettingsOverrides::Set(std::size_t optionIndex, std::int32_t value) {
    SetOption(kOptionTable[optionIndex], value, values_);
    given_.set(optionIndex);
}

void SettingsOverrides::ApplyTo(SyncSettings& settings) const {
    for (std::size_t index = 0; index < kOptionCount; ++index)
        if (given_.test(index)) CopyOption(kOptionTable[index], values_, settings);
}

// Appends to patterns and keeps what they hold. When it returns false, the patterns of earlier
// sources have already been added.
bool ReadExcludePatterns(const std::vector<SettingsOverrides::ExcludeSource>& sources,
                         std::vector<std::string>& patterns, std::string& error) {
    for (const SettingsOverrides::ExcludeSource& source : sources) {
        if (!source.FromFile) {
            patterns.push_back(source.Text);
            continue;
        }
        std::string text;
        if (source.Text == "-") {
            text = ReadStandardInput();
        } else if (!ReadRegularFile(source.Text, text)) {
            error = fmt::format("--exclude-from: cannot read '{}'", source.Text);
            return false;
        }
        for (std::string& line : ExcludeFileLines(text)) patterns.push_back(std::move(line));
    }
    return true;
}

// Each filter is tested alone: an empty Name with Extension "txt" becomes "*" and "txt".
void ApplyEmptyFilterRule(SyncSettings& settings) {
    if (settings.Name.empty()) settings.Name = "*";
    if (settings.Extension.empty()) settings.Extension = "*";
}

}  // namespace vantro::cli
