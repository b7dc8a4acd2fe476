/*
 * Runs IsConfinedRelativePath over a table: a leading slash or a component that is exactly . or ..
 * is refused, while an empty path, doubled slashes and longer dotted names pass.
 */
#include "fs/relative_path.h"

#include <gtest/gtest.h>

#include <string>

namespace vantro::fs {
namespace {

TEST(IsConfinedRelativePath, RefusesAbsolutePathsDotComponentsAndNulBytes) {
    struct Case {
        std::string Path;
        bool Inside;
    };
    // The NUL case gives its length, 7, because the literal would otherwise stop at the NUL and
    // hide the dots behind it.
    const Case cases[] = {
        {"", true},
        {"a.txt", true},
        {"photos/2019/a.jpg", true},
        {"photos/empty/", true},
        {"..hidden/...dots", true},
        {"sub/empty/", true},
        {"a..b/c", true},
        {"...", true},
        {"sub/.x", true},
        {"/", false},
        {".", false},
        {"sub/../", false},
        {"a//b", true},
        {"/etc/passwd", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"./a", false},
        {"a/./b", false},
        {"a/.", false},
        {std::string("a\0/../b", 7), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsConfinedRelativePath(c.Path), c.Inside) << c.Path;
}

}  // namespace
}  // namespace vantro::fs
