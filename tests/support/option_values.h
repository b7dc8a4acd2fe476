#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/option_table.h"
#include "support/layer_names.h"

namespace vantro::testing {

// The value of an option as text, whatever its type, so one comparison covers every option.
inline std::string OptionText(const OptionEntry& option, const SyncSettings& settings) {
    return std::visit(
        [&](auto member) -> std::string {
            if constexpr (std::is_same_v<decltype(member), std::monostate>) {
                return "";
            } else {
                using Value = std::remove_cvref_t<decltype(settings.*member)>;
                if constexpr (std::is_same_v<Value, std::string>)
                    return settings.*member;
                else if constexpr (std::is_same_v<Value, std::vector<std::string>>)
                    return fmt::format("{}", fmt::join(settings.*member, "|"));
                else
                    return fmt::format("{}", static_cast<std::int32_t>(settings.*member));
            }
        },
        option.Member);
}

// The text a default of the option reads as: `fileDefault` for numbers where a file has its own.
inline std::string DefaultText(const OptionEntry& option, std::int32_t number) {
    return std::visit(
        [&](auto member) -> std::string {
            if constexpr (std::is_same_v<decltype(member), std::monostate>) {
                return "";
            } else {
                using Value = std::remove_cvref_t<decltype(SyncSettings{}.*member)>;
                if constexpr (std::is_same_v<Value, std::string>)
                    return std::string(option.TextDefault);
                else if constexpr (std::is_same_v<Value, std::vector<std::string>>)
                    return "";
                else
                    return fmt::format("{}", number);
            }
        },
        option.Member);
}

// A value no default and no missing key gives: a bool turned over, another combo entry or number,
// a text and a list of its own.
inline void SetUnlikeDefault(const OptionEntry& option, SyncSettings& settings) {
    std::visit(
        [&](auto member) {
            if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                using Value = std::remove_cvref_t<decltype(settings.*member)>;
                if constexpr (std::is_same_v<Value, bool>)
                    settings.*member = option.Default == 0;
                else if constexpr (std::is_same_v<Value, int>)
                    settings.*member =
                        option.Choices > 0 ? (option.Default + 1) % option.Choices : option.Default + 1234;
                else if constexpr (std::is_same_v<Value, std::string>)
                    settings.*member = fmt::format("/{}/value/", option.Name);
                else if constexpr (std::is_same_v<Value, std::vector<std::string>>)
                    settings.*member = {"build/", "!keep.log", fmt::format("*.{}", option.Name)};
                else
                    settings.*member = static_cast<Value>(option.Default == 0 ? 1 : 0);
            }
        },
        option.Member);
}

}  // namespace vantro::testing
