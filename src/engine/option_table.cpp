/*
 * Looks up command line flags in kOptionTable and reads or writes the SyncSettings member an entry
 * points to. FindFlag yields the entry, and the other two visit its member pointer, so one code
 * path serves each member type.
 */
#include "engine/option_table.h"
#include "engine/layer_names.h"

#include <type_traits>

namespace vantro::engine {

std::optional<FoundFlag> FindFlag(std::string_view spelling) {
    for (std::size_t index = 0; index < kOptionCount; ++index) {
        for (const UsageLine& line : kOptionTable[index].Usage) {
            for (const CliFlag& flag : line.Flags) {
                // Unused slots of Flags have an empty Long and a zero Short; without these two
                // tests an empty spelling would match such a slot.
                const bool isLong = !flag.Long.empty() && spelling == flag.Long;
                const bool isShort =
                    flag.Short != 0 && spelling.size() == 2 && spelling[0] == '-' && spelling[1] == flag.Short;
                if (isLong || isShort) return FoundFlag{index, &kOptionTable[index], &line, &flag};
            }
        }
    }
    return std::nullopt;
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
            // Text and list members match no branch below and stay unchanged. For Flush,
            // "--no-fsync" arrives as the number of Durability::NoFlush and is cast back.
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

}  // namespace vantro::engine
