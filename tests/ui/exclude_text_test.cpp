/*
 * Checks the conversion between the multi-line exclude text and the list of patterns, in both
 * directions, and then the copying of that list between SyncSettings and OptionsValues. The text
 * side splits at line ends and drops blank lines, while the patterns themselves pass through
 * unaltered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/options_values.h"

namespace vantro::ui {
namespace {

struct TextCase {
    std::string Text;
    std::vector<std::string> Patterns;
};

// PrintToString escapes line ends and tabs, which keeps a failing case readable on one line.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << "the text " << ::testing::PrintToString(c.Text);
}

class ExcludeTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ExcludeTextTest, OnePatternALineWithoutBlankLines) {
    EXPECT_EQ(ExcludePatternsFromText(GetParam().Text), GetParam().Patterns);
}

// A line holding only spaces or tabs counts as blank, yet spaces around a pattern are kept because
// they may belong to a file name. The carriage return of a Windows line end is removed, and the
// byte \xe9, which is not valid UTF-8 here, comes through unchanged.
INSTANTIATE_TEST_SUITE_P(Lines, ExcludeTextTest,
                         ::testing::Values(TextCase{"", {}}, TextCase{"\n\n  \n\t", {}}, TextCase{"*.tmp", {"*.tmp"}},
                                           TextCase{"a/\r\nb\r\n", {"a/", "b"}},
                                           TextCase{"# note\n!keep\n", {"# note", "!keep"}},
                                           TextCase{" lead and trail \n", {" lead and trail "}},
                                           TextCase{"caf\xe9\n", {"caf\xe9"}}));

TEST(ExcludeTextTest, TheFieldShowsWhatItGaveBack) {
    const std::vector<std::string> patterns{"node_modules/", "# note", "!keep.tmp", "*.tmp"};
    // Line ends stand between patterns only, so the last pattern has none after it.
    EXPECT_EQ(ExcludeText(patterns), "node_modules/\n# note\n!keep.tmp\n*.tmp");
    EXPECT_EQ(ExcludePatternsFromText(ExcludeText(patterns)), patterns);
    EXPECT_EQ(ExcludeText({}), "");
}

TEST(ExcludeTextTest, TheOptionsCarryThePatternsBothWays) {
    SyncSettings settings;
    settings.ExcludePatterns = {"a", "b/"};
    OptionsValues values = OptionsFrom(settings);
    EXPECT_EQ(values.ExcludePatterns, settings.ExcludePatterns);
    values.ExcludePatterns = {"c"};
    StoreOptions(values, settings);
    // Storing replaces the old list instead of adding to it: "a" and "b/" are gone.
    EXPECT_EQ(settings.ExcludePatterns, std::vector<std::string>{"c"});
}

}  // namespace
}  // namespace vantro::ui
