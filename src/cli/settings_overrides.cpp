#include "cli/settings_overrides.h"

#include <fmt/format.h>

#include <cstdio>

#include "cli/layer_names.h"
#include "engine/scan/exclude_patterns.h"
#include "fs/document_file.h"

namespace vantro::cli {

namespace {

template <typename T>
void Take(const std::optional<T>& given, T& field) {
    if (given) field = *given;
}

// "--exclude-from -": the patterns a pipe or a here-document gives.
std::string ReadStandardInput() {
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
    return text;
}

}  // namespace

void SettingsOverrides::ApplyTo(SyncSettings& settings) const {
    Take(AddMaster, settings.AddMaster);
    Take(CheckSize, settings.CheckSize);
    if (DateMode) {
        settings.CheckDate = true;
        settings.DateMode = *DateMode;
    }
    Take(CheckDate, settings.CheckDate);
    if (CompareMethod) {
        settings.CheckContent = true;
        settings.CompareMethod = *CompareMethod;
    }
    Take(RemoveSlave, settings.RemoveSlave);
    Take(EmptyFolders, settings.EmptyFolders);
    Take(Name, settings.Name);
    Take(Extension, settings.Extension);
    Take(AskOperation, settings.AskOperation);
    Take(Recycle, settings.Recycle);
    Take(IgnoreProtection, settings.IgnoreProtection);
    Take(CopyNoWindows, settings.CopyNoWindows);
    Take(CopyBuffer, settings.CopyBuffer);
    Take(CopyFirst, settings.CopyFirst);
    Take(SkipHidden, settings.SkipHidden);
    Take(LogChangesOnly, settings.LogChangesOnly);
    Take(DateToleranceSeconds, settings.DateToleranceSeconds);
    Take(Flush, settings.Flush);
}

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

void ApplyEmptyFilterRule(SyncSettings& settings) {
    if (settings.Name.empty()) settings.Name = "*";
    if (settings.Extension.empty()) settings.Extension = "*";
}

}  // namespace vantro::cli
