#pragma once

#include <fmt/printf.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/layer_names.h"

namespace vantro::engine {

// Texts shown on screen, by key ("FrmMain.m_acMAnalyzeDone"). The localization catalogue implements
// it; until a language is chosen the English defaults serve.
class TextLookup {
public:
    virtual ~TextLookup() = default;
    [[nodiscard]] virtual std::string Text(std::string_view key) const = 0;
};

// The English default of a key, or "" for a key the program does not know.
[[nodiscard]] std::string_view EnglishDefault(std::string_view key);

// Every key with its English default, in catalogue order.
[[nodiscard]] const std::vector<std::pair<std::string_view, std::string_view>>& AllEnglishTexts();

class EnglishTexts final : public TextLookup {
public:
    [[nodiscard]] std::string Text(std::string_view key) const override { return std::string(EnglishDefault(key)); }
};

// The conversions of a printf-style text in order ("%i: %s" gives "is"); "%%" is no conversion.
// Flags, width and precision are part of a conversion and must match too.
[[nodiscard]] std::string PlaceholderSignature(std::string_view text);
// A translation may replace a text only if its placeholders are the same, in kind and order.
[[nodiscard]] bool PlaceholdersMatch(std::string_view translated, std::string_view original);

// A text with printf-style placeholders, filled in. A text whose placeholders do not fit the
// arguments falls back to the English default, so a bad translation can never crash a run.
template <typename... Arguments>
[[nodiscard]] std::string FormatText(const TextLookup& texts, std::string_view key, const Arguments&... arguments) {
    const std::string text = texts.Text(key);
    if (PlaceholdersMatch(text, EnglishDefault(key))) {
        try {
            return fmt::sprintf(text, arguments...);
        } catch (const fmt::format_error&) {
        }
    }
    try {
        return fmt::sprintf(std::string(EnglishDefault(key)), arguments...);
    } catch (const fmt::format_error&) {
        return std::string(key);
    }
}

}  // namespace vantro::engine
