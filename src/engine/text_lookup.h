#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantro {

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

}  // namespace vantro
