// Prints every vantro-cli flag of the option table, one a line: the long name, the short one or
// "-", and the value it takes or "-". tools/check-option-docs.sh holds the man page and the
// completions against this list.
#include <cstdio>
#include <string>

#include "engine/option_table.h"

int main() {
    for (const vantro::engine::OptionEntry& option : vantro::engine::kOptionTable) {
        for (const vantro::engine::UsageLine& line : option.Usage) {
            for (const vantro::engine::CliFlag& flag : line.Flags) {
                if (flag.Long.empty()) continue;
                const std::string shortName = flag.Short != 0 ? std::string{'-', flag.Short} : "-";
                const std::string argument = line.Argument.empty() ? "-" : std::string(line.Argument);
                std::printf("%.*s %s %s\n", static_cast<int>(flag.Long.size()), flag.Long.data(), shortName.c_str(),
                            argument.c_str());
            }
        }
    }
    return 0;
}
