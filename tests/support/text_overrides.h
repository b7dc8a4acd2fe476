#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "engine/text_lookup.h"
#include "support/layer_names.h"

namespace vantro::testing {

// Interface texts as a language file would give them: the chosen keys replaced, English for the rest.
class TextOverrides final : public TextLookup {
public:
    TextOverrides() = default;
    TextOverrides(std::initializer_list<std::pair<const std::string, std::string>> overrides)
        : overrides_(overrides.begin(), overrides.end()) {}

    void Set(std::string key, std::string text) { overrides_[std::move(key)] = std::move(text); }
    // Back to English for every key.
    void Clear() { overrides_.clear(); }

    [[nodiscard]] std::string Text(std::string_view key) const override {
        const auto found = overrides_.find(key);
        return found != overrides_.end() ? found->second : std::string(EnglishDefault(key));
    }

private:
    std::map<std::string, std::string, std::less<>> overrides_;
};

}  // namespace vantro::testing
