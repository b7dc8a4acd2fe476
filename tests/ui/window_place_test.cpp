/*
 * Checks how a remembered window rectangle is fitted to the screens now present. Each case gives a
 * wanted place, a list of screens and the expected result, and runs as a test of its own under its
 * name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/window_place.h"

namespace vantro::ui {
namespace {

struct PlaceCase {
    const char* Name;
    PlainRectangle Wanted;
    std::vector<PlainRectangle> Screens;
    PlainRectangle Expected;
};

// GoogleTest finds this overload through the argument's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.Name;
}

// A laptop screen (1366x768 with a 32-pixel panel at the bottom) and a larger one to its right.
const PlainRectangle kLaptop{0, 0, 1366, 736};
const PlainRectangle kRight{1366, 0, 1920, 1050};
// The minimum wins over the screen size: on a 600x400 screen the window still gets 640x460 and
// reaches beyond the edges.
constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 460;

class ClampWindowPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ClampWindowPlaceTest, PutsTheWindowOnAScreenPresent) {
    const PlaceCase& c = GetParam();
    const PlainRectangle place = ClampWindowPlace(c.Wanted, c.Screens, kMinimumWidth, kMinimumHeight);
    EXPECT_EQ(place, c.Expected) << place.Left << "," << place.Top << " " << place.Width << "x" << place.Height;
}

// A window that sticks out is moved so that its far edge meets the screen's: 736 - 640 = 96 for
// the top, 1366 - 900 = 466 for the left. With several screens the largest overlap decides: from
// 1000 to 1900 the window has 366 columns on the laptop and 534 on the right screen, so it moves
// to 1366. Without any overlap the first screen in the list is used.
INSTANTIATE_TEST_SUITE_P(
    Places, ClampWindowPlaceTest,
    ::testing::Values(
        PlaceCase{"InsideStaysAsItIs", {100, 50, 900, 640}, {kLaptop}, {100, 50, 900, 640}},
        PlaceCase{"BelowTheBottomMovesUp", {100, 300, 900, 640}, {kLaptop}, {100, 96, 900, 640}},
        PlaceCase{"PastTheRightMovesLeft", {1000, 10, 900, 640}, {kLaptop}, {466, 10, 900, 640}},
        PlaceCase{"AboveAndLeftMovesIn", {-50, -20, 900, 640}, {kLaptop}, {0, 0, 900, 640}},
        PlaceCase{"LargerScreenPlaceShrinks", {0, 0, 1900, 1040}, {kLaptop}, {0, 0, 1366, 736}},
        PlaceCase{"ShrinksOnlyToTheMinimum", {20, 20, 900, 640}, {{0, 0, 600, 400}}, {0, 0, 640, 460}},
        PlaceCase{"GoneMonitorComesToThePrimary", {2500, 300, 900, 640}, {kLaptop}, {466, 96, 900, 640}},
        PlaceCase{"FarAwayComesToThePrimary", {-9000, -9000, 900, 640}, {kLaptop, kRight}, {0, 0, 900, 640}},
        PlaceCase{"StaysOnTheScreenItOverlapsMost", {2000, 700, 900, 640}, {kLaptop, kRight}, {2000, 410, 900, 640}},
        PlaceCase{
            "AcrossTwoScreensGoesToTheLargerShare", {1000, 10, 900, 640}, {kLaptop, kRight}, {1366, 10, 900, 640}},
        PlaceCase{"ScreenAtNegativeCoordinates",
                  {-1500, 100, 900, 640},
                  {kLaptop, {-1920, 0, 1920, 1080}},
                  {-1500, 100, 900, 640}},
        PlaceCase{"NoScreenKeepsTheWantedPlace", {5000, 5000, 900, 640}, {}, {5000, 5000, 900, 640}}),
    [](const ::testing::TestParamInfo<PlaceCase>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace vantro::ui
