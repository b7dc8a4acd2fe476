/*
 * Checks how text is made fit for a terminal: PrintableText keeps readable UTF-8 and turns control
 * characters, direction overrides and malformed bytes into visible escapes, and FitToColumns
 * shortens text to a width. The escaping cases form a table run through one parameterised test.
 */
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/param_name.h"

namespace vantro::cli {
namespace {

struct TextCase {
    std::string Bytes;
    std::string Shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in TextCase's namespace.
// PrintToString escapes control bytes, which keeps them out of a failure message.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.Bytes) << " shown as " << ::testing::PrintToString(c.Shown);
}

class PrintableTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(PrintableTextCases, EscapesWhatCouldControlTheTerminal) {
    EXPECT_EQ(PrintableText(GetParam().Bytes), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PrintableTextCases,
    ::testing::Values(
        TextCase{"docs/a.txt", "docs/a.txt"},
        TextCase{"Fotos/M\xC3\xBCnchen \xE6\x97\xA5\xE6\x9C\xAC.jpg",
                 "Fotos/M\xC3\xBCnchen \xE6\x97\xA5\xE6\x9C\xAC.jpg"},
        TextCase{"emoji \xF0\x9F\x98\x80", "emoji \xF0\x9F\x98\x80"},
        // An escape sequence that would clear the screen and retitle the terminal.
        TextCase{"evil\x1b[2J\x1b]0;owned\x07.txt", "evil\\x1b[2J\\x1b]0;owned\\x07.txt"},
        TextCase{"line\nbreak\rreturn\ttab", "line\\nbreak\\rreturn\\ttab"}, TextCase{"del\x7f", "del\\x7f"},
        // C1 CSI written as UTF-8, and the raw byte 0x9b (not valid UTF-8).
        TextCase{"c1\xC2\x9B"
                 "2J",
                 "c1\\u{009b}2J"},
        TextCase{"raw\x9b", "raw\\x9b"}, TextCase{"latin1 caf\xE9", "latin1 caf\\xe9"},
        TextCase{"overlong \xC0\xAF", "overlong \\xc0\\xaf"},
        TextCase{"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80"}, TextCase{"cut \xE6\x97", "cut \\xe6\\x97"},
        // Right-to-left override that would show "gpj.exe" as "exe.jpg".
        TextCase{"photo\xE2\x80\xAEgpj.exe", "photo\\u{202e}gpj.exe"}, TextCase{"back\\slash", "back\\\\slash"}),
    [](const auto& instance) { return vantro::testing::ParamName(instance.param.Bytes, instance.index); });

TEST(FitToColumns, CutsAtCodePointsNotBytes) {
    EXPECT_EQ(FitToColumns("abcdef", 4), "abcd");
    EXPECT_EQ(FitToColumns("abc", 10), "abc");
    // Each letter takes two bytes, so two columns keep four of the six bytes; a cut at two bytes
    // would leave one letter.
    EXPECT_EQ(FitToColumns("\xC3\xBC\xC3\xBC\xC3\xBC", 2), "\xC3\xBC\xC3\xBC");
    EXPECT_EQ(FitToColumns("x", 0), "");
}

}  // namespace
}  // namespace vantro::cli
