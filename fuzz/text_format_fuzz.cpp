// Interface texts filled in with a translation that may be anything: whatever a language file says,
// formatting never crashes, never reads outside its texts, and a translation whose placeholders do
// not match the English text is never used.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/text_lookup.h"

namespace {

// One translated text for every key.
class FuzzedTexts final : public vantro::engine::TextLookup {
public:
    explicit FuzzedTexts(std::string text) : text_(std::move(text)) {}
    [[nodiscard]] std::string Text(std::string_view) const override { return text_; }

private:
    std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& keys = vantro::engine::AllEnglishTexts();
    const std::string_view key = keys[data[0] % keys.size()].first;
    const FuzzedTexts texts(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // The argument kinds the program passes: counts, texts (paths), elapsed times.
    const std::string shown = vantro::engine::FormatText(texts, key, 7, "/a/b%s%n.txt", "00:00:01");
    const std::string two = vantro::engine::FormatText(texts, key, 3, 4, "00:00:02");
    const std::string one = vantro::engine::FormatText(texts, key, "caf\xe9");
    // A translation with other placeholders than the English text is never the one shown.
    if (!vantro::engine::PlaceholdersMatch(texts.Text(key), vantro::engine::EnglishDefault(key))) {
        const vantro::engine::EnglishTexts english;
        if (shown != vantro::engine::FormatText(english, key, 7, "/a/b%s%n.txt", "00:00:01")) std::abort();
    }
    static_cast<void>(two);
    static_cast<void>(one);
    return 0;
}
