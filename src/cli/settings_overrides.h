#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/layer_names.h"
#include "engine/option_table.h"
#include "engine/sync_settings.h"

namespace vantro::cli {

// The job options given on the command line. Each is set only when its flag was given, so the same
// choices can be laid over the program's defaults, the user's settings or a task. Options are
// those of kOptionTable, named by their SyncSettings member.
class SettingsOverrides {
public:
    template <typename Value>
    void Set(Value SyncSettings::*member, Value value) {
        values_.*member = std::move(value);
        given_.set(OptionIndex(member));
    }
    // A switch flag's value for its option.
    void Set(std::size_t optionIndex, std::int32_t value);

    // The value given, or none when the command line left the option alone.
    template <typename Value>
    [[nodiscard]] std::optional<Value> Get(Value SyncSettings::*member) const {
        if (!given_.test(OptionIndex(member))) return std::nullopt;
        return values_.*member;
    }

    void ApplyTo(SyncSettings& settings) const;

    // --exclude PATTERN and --exclude-from FILE in the order given; added after the settings' or
    // the task's own patterns, so they come last and win.
    struct ExcludeSource {
        bool FromFile = false;
        std::string Text;
        bool operator==(const ExcludeSource&) const = default;
    };
    std::vector<ExcludeSource> Exclude;

private:
    SyncSettings values_;
    std::bitset<kOptionCount> given_;
};

// The patterns of Exclude, each file read now; the error says which file could not be read.
[[nodiscard]] bool ReadExcludePatterns(const std::vector<SettingsOverrides::ExcludeSource>& sources,
                                       std::vector<std::string>& patterns, std::string& error);

// An empty name or extension filter means every file, as before every run of the window.
void ApplyEmptyFilterRule(SyncSettings& settings);

}  // namespace vantro::cli
