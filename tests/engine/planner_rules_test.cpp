#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/plan/row_comparison.h"

namespace vantro::engine {
namespace {

TEST(SizeTextMatches, ReadsTheTextAsTheScannerOrAnOlderContentFileWroteIt) {
    struct Case {
        const char* Text;
        std::int64_t Size;
        bool Expected;
    };
    const Case cases[] = {
        {"12", 12, true},
        {"12", 13, false},
        {"0", 0, true},
        {"5000000000", 5'000'000'000, true},
        {"705032704", 5'000'000'000, false},  // low bits only count for a negative text
        {"-1294967296", 3'000'000'000, true},
        {"-1294967296", 3'000'000'000 + 4'294'967'296, true},
        {"-1294967295", 3'000'000'000, false},
        {"-1", 4'294'967'295, true},
        {"-5000000000", 3'000'000'000, false},  // no 32-bit value is that small
        {"+7", 7, true},
        {" 7", 7, true},
        {"7 bytes", 7, true},
        {"", 0, true},  // no digits read as 0, as atoi does
        {"abc", 1, false},
        {"99999999999999999999", INT64_MAX, true},  // saturates
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.Text) + " vs " + std::to_string(test.Size));
        EXPECT_EQ(SizeTextMatches(test.Text, test.Size), test.Expected);
        // A row keeps the number the text reads as; the planner asks with it.
        EXPECT_EQ(SizeMatches(ParseSizeText(test.Text), test.Size), test.Expected);
    }
}

TEST(DateTestFires, ComparesTheTextsByTheModesRule) {
    const char* earlier = "2019-06-15 11:59:59";
    const char* now = "2019-06-15 12:00:00";
    EXPECT_FALSE(DateTestFires(0, now, now));
    EXPECT_TRUE(DateTestFires(0, now, earlier));
    for (int mode = 1; mode <= 6; ++mode) {
        EXPECT_TRUE(DateTestFires(mode, now, earlier)) << mode;
        EXPECT_FALSE(DateTestFires(mode, earlier, now)) << mode;
    }
    for (int mode = 7; mode <= 12; ++mode) {
        EXPECT_TRUE(DateTestFires(mode, earlier, now)) << mode;
        EXPECT_FALSE(DateTestFires(mode, now, earlier)) << mode;
    }
    EXPECT_FALSE(DateTestFires(-1, earlier, now));
    EXPECT_FALSE(DateTestFires(13, earlier, now));
    // No destination date: never. No source date: "any" and the "newer" modes fire.
    EXPECT_FALSE(DateTestFires(0, now, ""));
    EXPECT_TRUE(DateTestFires(0, "", now));
    EXPECT_FALSE(DateTestFires(3, "", now));
    EXPECT_TRUE(DateTestFires(9, "", now));
    // Years of other lengths or signs, as far times give them, in time order.
    const char* far = "292277026596-12-04 15:30:07";
    const char* beforeYearOne = "-0044-03-15 12:00:00";
    const char* longBefore = "-292277022657-01-27 08:29:52";
    for (const auto& [later, sooner] : {std::pair{far, now}, std::pair{now, beforeYearOne},
                                        std::pair{beforeYearOne, longBefore}, std::pair{"10000-01-01 00:00:00", now}}) {
        EXPECT_TRUE(DateTestFires(3, later, sooner)) << later << " after " << sooner;
        EXPECT_FALSE(DateTestFires(3, sooner, later)) << sooner << " before " << later;
        EXPECT_TRUE(DateTestFires(9, sooner, later)) << sooner << " before " << later;
    }
}

}  // namespace
}  // namespace vantro::engine
