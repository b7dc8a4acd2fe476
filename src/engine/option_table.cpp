#include "engine/option_table.h"

namespace vantro {

static_assert(HoldsTableDefaults(SyncSettings{}), "a SyncSettings default differs from its option's in kOptionTable");

const OptionEntry* OptionWithFlag(std::string_view flag, const CliFlag** found) {
    for (const OptionEntry& option : kOptionTable) {
        for (const UsageLine& line : option.Usage) {
            for (const CliFlag& spelling : line.Flags) {
                const bool matches =
                    (!spelling.Long.empty() && flag == spelling.Long) ||
                    (spelling.Short != 0 && flag.size() == 2 && flag[0] == '-' && flag[1] == spelling.Short);
                if (!matches) continue;
                if (found != nullptr) *found = &spelling;
                return &option;
            }
        }
    }
    return nullptr;
}

void CopyOption(const OptionEntry& option, const SyncSettings& from, SyncSettings& to) {
    std::visit(
        [&](auto member) {
            if constexpr (!std::is_same_v<decltype(member), std::monostate>) to.*member = from.*member;
        },
        option.Member);
}

void SetOption(const OptionEntry& option, std::int32_t value, SyncSettings& settings) {
    std::visit(
        [&](auto member) {
            if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                using Value = std::remove_cvref_t<decltype(settings.*member)>;
                if constexpr (std::is_same_v<Value, bool>)
                    settings.*member = value != 0;
                else if constexpr (std::is_same_v<Value, int>)
                    settings.*member = value;
                else if constexpr (std::is_enum_v<Value>)
                    settings.*member = static_cast<Value>(value);
            }
        },
        option.Member);
}

}  // namespace vantro
