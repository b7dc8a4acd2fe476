/*
 * Checks how exclude patterns decide which paths to leave out, from the reading of a pattern text
 * down to the matching of one name. Two tables drive the bulk of it: each case builds a fresh
 * ExcludePatterns, asks one question and compares the answer with the expected flag. The first
 * table asks Excludes about a path by itself, the second asks ExcludesRow, which also weighs the
 * folders above the path. The tests at the end call ExcludeFileLines and NameMatchesGlob directly.
 * No state passes from one case to the next.
 */
#include "engine/scan/exclude_patterns.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vantro::engine {
namespace {

struct MatchCase {
    // The order counts, since a later match overrules an earlier one: "*.log" and "!keep.log" keep
    // "keep.log", the same two in reverse exclude it.
    std::vector<std::string> Patterns;
    std::string Path;  // relative to the root
    // Paths in this table have no trailing slash even for folders, so this flag is what tells
    // Excludes the kind; "node_modules/" gives a different answer for each value.
    bool IsFolder;
    bool Excluded;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MatchCase. Without it a failure would show the case as raw bytes.
void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << "patterns";
    // PrintToString quotes the text and escapes unprintable bytes, which keeps a pattern with a
    // newline or a high byte readable and an empty one visible.
    for (const std::string& pattern : c.Patterns) *out << " " << ::testing::PrintToString(pattern);
    *out << " on " << (c.IsFolder ? "folder " : "file ") << ::testing::PrintToString(c.Path)
         << (c.Excluded ? " excludes" : " keeps");
}

class ExcludeMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ExcludeMatchTest, ExcludesOrKeeps) {
    const MatchCase& c = GetParam();
    // The path is judged alone here: "*.tmp" keeps the file "x.tmp/a.txt" although the folder
    // above it would match as a folder.
    EXPECT_EQ(ExcludePatterns(c.Patterns).Excludes(c.Path, c.IsFolder), c.Excluded);
}

constexpr bool kFile = false;
constexpr bool kFolder = true;

INSTANTIATE_TEST_SUITE_P(
    Rules, ExcludeMatchTest,
    ::testing::Values(
        // No patterns, nothing excluded.
        MatchCase{{}, "a.tmp", kFile, false},
        // A name pattern matches at any depth, a file or a folder.
        MatchCase{{"*.tmp"}, "a.tmp", kFile, true}, MatchCase{{"*.tmp"}, "x/y/a.tmp", kFile, true},
        MatchCase{{"*.tmp"}, "x.tmp/a.txt", kFile, false}, MatchCase{{"*.tmp"}, "cache.tmp", kFolder, true},
        MatchCase{{"*.tmp"}, "a.tmp.txt", kFile, false}, MatchCase{{"*.tmp"}, ".tmp", kFile, true},
        // "*" and "?" never match "/"; for a name pattern they never see one.
        MatchCase{{"a*b"}, "a/b", kFile, false}, MatchCase{{"a/*"}, "a/b/c", kFile, false},
        MatchCase{{"a/*"}, "a/b", kFile, true}, MatchCase{{"a?b"}, "a/b", kFile, false},
        MatchCase{{"a?b"}, "axb", kFile, true}, MatchCase{{"a?b"}, "ab", kFile, false},
        MatchCase{{"a/?"}, "a/bc", kFile, false},
        // A "/" at the start or in the middle anchors to the root.
        MatchCase{{"/build"}, "build", kFolder, true}, MatchCase{{"/build"}, "src/build", kFolder, false},
        MatchCase{{"doc/draft.txt"}, "doc/draft.txt", kFile, true},
        MatchCase{{"doc/draft.txt"}, "old/doc/draft.txt", kFile, false},
        MatchCase{{"build"}, "src/build", kFolder, true},
        // A trailing "/" matches folders only, and alone it does not anchor.
        MatchCase{{"node_modules/"}, "node_modules", kFolder, true},
        MatchCase{{"node_modules/"}, "web/node_modules", kFolder, true},
        MatchCase{{"node_modules/"}, "node_modules", kFile, false}, MatchCase{{"/out/"}, "out", kFolder, true},
        MatchCase{{"/out/"}, "x/out", kFolder, false}, MatchCase{{"a/b/"}, "a/b", kFile, false},
        MatchCase{{"a/b/"}, "a/b", kFolder, true},
        // "!" takes an earlier exclusion back; the last matching pattern wins.
        MatchCase{{"*.log", "!keep.log"}, "keep.log", kFile, false},
        MatchCase{{"*.log", "!keep.log"}, "other.log", kFile, true},
        MatchCase{{"!keep.log", "*.log"}, "keep.log", kFile, true},
        MatchCase{{"*.log", "!keep.log", "keep.log"}, "keep.log", kFile, true},
        MatchCase{{"cache/", "!cache"}, "cache", kFolder, false}, MatchCase{{"!a"}, "a", kFile, false},
        // "**" forms.
        MatchCase{{"**/x"}, "x", kFile, true}, MatchCase{{"**/x"}, "p/q/x", kFile, true},
        MatchCase{{"**/x"}, "p/xx", kFile, false}, MatchCase{{"a/**/b"}, "a/b", kFile, true},
        MatchCase{{"a/**/b"}, "a/x/b", kFile, true}, MatchCase{{"a/**/b"}, "a/x/y/b", kFile, true},
        MatchCase{{"a/**/b"}, "xa/b", kFile, false}, MatchCase{{"a/**/b"}, "a/x/bb", kFile, false},
        MatchCase{{"a/**/b"}, "q/a/x/b", kFile, false}, MatchCase{{"a/**"}, "a/x", kFile, true},
        MatchCase{{"a/**"}, "a/x/y", kFile, true}, MatchCase{{"a/**"}, "a", kFolder, false},
        MatchCase{{"a/**/"}, "a/x", kFile, false}, MatchCase{{"a/**/"}, "a/x", kFolder, true},
        MatchCase{{"**/logs/*.txt"}, "p/logs/t.txt", kFile, true}, MatchCase{{"**/**/z"}, "z", kFile, true},
        MatchCase{{"**"}, "any/thing", kFile, true},
        // "**" inside a name is two plain stars.
        MatchCase{{"a**b"}, "axxb", kFile, true}, MatchCase{{"x/a**b"}, "x/a/b", kFile, false},
        // Classes.
        MatchCase{{"file[0-9].txt"}, "file7.txt", kFile, true}, MatchCase{{"file[0-9].txt"}, "filex.txt", kFile, false},
        MatchCase{{"file[!0-9].txt"}, "filex.txt", kFile, true},
        MatchCase{{"file[!0-9].txt"}, "file7.txt", kFile, false},
        MatchCase{{"file[^0-9].txt"}, "file7.txt", kFile, false}, MatchCase{{"[]]"}, "]", kFile, true},
        MatchCase{{"[!]]"}, "]", kFile, false}, MatchCase{{"[!]]"}, "a", kFile, true},
        MatchCase{{"[a-]"}, "-", kFile, true}, MatchCase{{"[ab]c"}, "bc", kFile, true},
        MatchCase{{"[ab]c"}, "cc", kFile, false}, MatchCase{{"a[/]b"}, "a/b", kFile, false},
        // An unclosed "[" is a plain byte.
        MatchCase{{"a[b"}, "a[b", kFile, true}, MatchCase{{"a[b"}, "ab", kFile, false},
        // "\" makes the next byte plain.
        MatchCase{{"\\*.txt"}, "*.txt", kFile, true}, MatchCase{{"\\*.txt"}, "a.txt", kFile, false},
        MatchCase{{"\\!important"}, "!important", kFile, true}, MatchCase{{"\\#x"}, "#x", kFile, true},
        MatchCase{{"[\\]]"}, "]", kFile, true},
        // A "#" pattern is a comment; trailing blanks go unless escaped.
        MatchCase{{"#x"}, "#x", kFile, false}, MatchCase{{"x  "}, "x", kFile, true},
        MatchCase{{"x\\ "}, "x ", kFile, true}, MatchCase{{"x\\ "}, "x", kFile, false},
        // Letter case counts.
        MatchCase{{"*.TMP"}, "a.tmp", kFile, false},
        // Names are bytes: invalid UTF-8, high bytes in classes, newlines and spaces.
        MatchCase{{"caf\xe9*"}, "caf\xe9-1", kFile, true}, MatchCase{{"[\x80-\xff]"}, "\xe9", kFile, true},
        MatchCase{{"[\x80-\xff]"}, "e", kFile, false}, MatchCase{{"?"}, "\xff", kFile, true},
        MatchCase{{"a\nb"}, "a\nb", kFile, true}, MatchCase{{"*"}, "with space", kFile, true},
        // Patterns that say nothing.
        MatchCase{{"/"}, "a", kFile, false}, MatchCase{{""}, "a", kFile, false}, MatchCase{{"!"}, "a", kFile, false}));

struct RowCase {
    std::vector<std::string> Patterns;
    // Unlike the path of a MatchCase, this one tells its own kind: a trailing "/" makes it a
    // folder, and the empty path is the root.
    std::string RowPath;
    bool Excluded;
};

void PrintTo(const RowCase& c, std::ostream* out) {
    *out << "patterns";
    for (const std::string& pattern : c.Patterns) *out << " " << ::testing::PrintToString(pattern);
    *out << " on row " << ::testing::PrintToString(c.RowPath) << (c.Excluded ? " excludes" : " keeps");
}

class ExcludeRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ExcludeRowTest, ARowIsExcludedWithTheFoldersAboveIt) {
    const RowCase& c = GetParam();
    // The row falls with a folder above it: "index.js" matches nothing itself, but its ancestor
    // "web/node_modules" matches "node_modules/" as a folder.
    EXPECT_EQ(ExcludePatterns(c.Patterns).ExcludesRow(c.RowPath), c.Excluded);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExcludeRowTest,
                         ::testing::Values(RowCase{{"node_modules/"}, "web/node_modules/x/index.js", true},
                                           RowCase{{"node_modules/"}, "web/node_modules/", true},
                                           RowCase{{"node_modules/"}, "web/node_modules", false},
                                           // What lies in an excluded folder cannot be taken back.
                                           RowCase{{"build/", "!build/keep.txt"}, "build/keep.txt", true},
                                           RowCase{{"*.tmp"}, "a/b.tmp", true}, RowCase{{"*.tmp"}, "a/b.txt", false},
                                           RowCase{{"*"}, "", false}, RowCase{{"a/**"}, "a/", false},
                                           RowCase{{"a/**"}, "a/b/", true}));

TEST(ExcludeFileLinesTest, OneAPatternALineWithoutCommentsAndBlankLines) {
    // Lines may end in LF or CR LF, and the last needs no end at all. A line of blanks is dropped
    // like an empty one, but the leading blank before "\#literal" stays, and so does the
    // backslash: unescaping is left to the pattern itself, not to the splitting.
    EXPECT_EQ(ExcludeFileLines("# build output\r\nbuild/\r\n\r\n*.tmp\n   \n!keep.tmp\n \\#literal\nlast"),
              (std::vector<std::string>{"build/", "*.tmp", "!keep.tmp", " \\#literal", "last"}));
    // An empty text gives an empty list, not a list with one empty pattern.
    EXPECT_EQ(ExcludeFileLines(""), std::vector<std::string>{});
    EXPECT_EQ(ExcludeFileLines("\n\r\n#only\n"), std::vector<std::string>{});
    EXPECT_EQ(ExcludeFileLines("a\r\r\n"), std::vector<std::string>{"a\r"}) << "only one CR goes with the LF";
}

TEST(NameMatchesGlobTest, StarsBacktrackOverRepeatedParts) {
    // The first stars must leave enough of the text for the later parts, so a star that has taken
    // too much or too little has to be tried again at another length.
    EXPECT_TRUE(NameMatchesGlob("*a*a*a*b", "aaaaaaaaaaaaaaaaaaaab"));
    // No "b" ends this text, so every way to share it out among the stars fails, and the matcher
    // must still come to an end.
    EXPECT_FALSE(NameMatchesGlob("*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaa"));
    // A star is content with no bytes, while "?" needs exactly one.
    EXPECT_TRUE(NameMatchesGlob("*", ""));
    EXPECT_FALSE(NameMatchesGlob("?", ""));
}

}  // namespace
}  // namespace vantro::engine
