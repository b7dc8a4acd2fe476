/*
 * Checks RelativePathStaysInside against a table of paths, printing the path whose verdict is
 * wrong.
 */
#include "sync/confined_path.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "sync_tree.h"

namespace vantro::synctest {
namespace {

TEST(RelativePathStaysInside, RefusesAbsolutePathsDotComponentsAndNulBytes) {
    struct Case {
        // A std::string with a given length can hold the NUL case whole, all seven bytes.
        std::string Path;
        bool Inside;
    };
    // Dots count only as a whole component: "a/.." is refused although it climbs no higher than
    // the root, "..hidden" passes.
    const Case cases[] = {
        {"", true},
        {"a.txt", true},
        {"photos/2019/a.jpg", true},
        {"photos/empty/", true},
        {"..hidden/...dots", true},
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
    for (const Case& c : cases) EXPECT_EQ(RelativePathStaysInside(c.Path), c.Inside) << c.Path;
}

}  // namespace
}  // namespace vantro::synctest
