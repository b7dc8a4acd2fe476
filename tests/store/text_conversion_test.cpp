/*
 * Checks WideToUtf8 and Utf8ToWide against tables of exact bytes and code units, then against each
 * other. The tables cover well-formed text in both directions, the stop at a zero, lone surrogates
 * and malformed UTF-8. The last test joins the two functions into a round trip, and leaves out
 * zero and surrogates because neither would come back unchanged.
 */
#include <string>

#include <gtest/gtest.h>

#include "store/profile_store.h"

namespace vantro::store {
namespace {

TEST(WideToUtf8, EncodesEveryPlaneAndStopsAtZero) {
    struct Case {
        std::u16string Wide;
        std::string Utf8;
    };
    // Text with a zero inside is built with an explicit length, since a plain literal would
    // already end there and the stop would go untested.
    const Case cases[] = {
        {u"", ""},
        {u"plain ASCII", "plain ASCII"},
        {u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
        {u"\u20AC\uFFFF", "\xE2\x82\xAC\xEF\xBF\xBF"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {std::u16string(u"ab\0cd", 5), "ab"},
        // Lone surrogates have no UTF-8 form.
        {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xDC00), u'x'}, "\xEF\xBF\xBDx"},
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(WideToUtf8(c.Wide), c.Utf8) << c.Utf8;
}

TEST(Utf8ToWide, DecodesWellFormedTextAndStopsAtZero) {
    struct Case {
        std::string Utf8;
        std::u16string Wide;
    };
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {std::string("ab\0cd", 5), u"ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.Utf8), c.Wide) << c.Utf8;
}

TEST(Utf8ToWide, EachBadSequenceBecomesOneReplacementCharacter) {
    const std::u16string bad(1, char16_t(0xFFFD));
    struct Case {
        const char* Name;
        std::string Utf8;
        std::u16string Wide;
    };
    // A cut-off but valid beginning counts once: E2 82 gives one replacement. Bytes that cannot
    // begin or continue a valid sequence count one by one, so E0 80 AF gives three. In the last
    // row C3 is replaced, then the zero ends the text before A9 is reached.
    const Case cases[] = {
        {"stray continuation",
         "a\x80"
         "b",
         u"a" + bad + u"b"},
        {"two stray continuations", "\x80\xBF", bad + bad},
        {"truncated at the end", "a\xE2\x82", u"a" + bad},
        {"truncated before ASCII", "\xE2\x82z", bad + u"z"},
        {"overlong two bytes", "\xC0\xAF", bad + bad},
        {"overlong three bytes", "\xE0\x80\xAF", bad + bad + bad},
        {"encoded surrogate", "\xED\xA0\x80", bad + bad + bad},
        {"above U+10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad},
        {"invalid lead", "\xFF\xFEx", bad + bad + u"x"},
        {"zero inside a sequence", std::string("\xC3\0\xA9", 3), bad},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.Utf8), c.Wide) << c.Name;
}

TEST(TextConversion, WellFormedTextRoundTrips) {
    std::u16string every;
    // Starts at 1 because a zero would end the conversion; the step of 97 samples all planes
    // without trying every code.
    for (char32_t code = 1; code < 0x110000; code += 97) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        if (code < 0x10000) {
            every += static_cast<char16_t>(code);
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten bits
            // 0x200 give 0xDE00.
            every += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            every += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    EXPECT_EQ(Utf8ToWide(WideToUtf8(every)), every);
}

}  // namespace
}  // namespace vantro::store
