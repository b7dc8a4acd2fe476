/*
 * Checks two ways of reading a numbered list, K0, K1 and so on, from the body of a profile
 * document. One reader goes through the body in a single pass, the other searches the store once
 * per key. Both must return the same items for the same body, so a change to one has to be matched
 * in the other.
 */
#include "store/numbered_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/store_test_helpers.h"

namespace vantro::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each body is read both ways; the one-pass reader must agree with one search per key.
struct NumberedCase {
    // Body is placed between the root tags as it stands, so it may hold broken or nested entries.
    // Items is the one result expected from both readers.
    std::string_view What;
    std::string_view Body;
    std::vector<std::string> Items;
};

void PrintTo(const NumberedCase& c, std::ostream* out) {
    *out << c.What << ": " << ::testing::PrintToString(c.Body) << " gives " << ::testing::PrintToString(c.Items);
}

class NumberedKeysTest : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(NumberedKeysTest, OnePassFindsWhatOneSearchPerKeyFinds) {
    ProfileStore store(ProfileMode::Wrapped);
    // The body is copied into a string because a string_view cannot be joined to a string with +.
    ASSERT_TRUE(store.Parse(std::string("<?xml?><InitFile>") + std::string(GetParam().Body) + "</InitFile>"));
    // The limit of 12 counts items, so the last key that can be taken is K11.
    EXPECT_EQ(ReadNumberedItems(store.Body(), "K", 12), GetParam().Items) << GetParam().What;
    EXPECT_EQ(ReadNumberedItemsByKey(store, "K", 12), GetParam().Items) << GetParam().What;
}

// Numbers decide the order, not positions: with K1=b, K0=a, K1=x the result is a, b, since the
// first K1 wins. The list ends at the first number that is missing, empty or unclosed, so K10
// after K0 is not reached without K1. An inner item is found by itself and also stays as text in
// the outer one. The huge number does not fit 64 bits and must not wrap round to a valid index.
INSTANTIATE_TEST_SUITE_P(
    Bodies, NumberedKeysTest,
    ::testing::Values(NumberedCase{"in order", "<K0>a</K0><K1>b</K1>", {"a", "b"}},
                      NumberedCase{"any order, first of each number", "<K1>b</K1><K0>a</K0><K1>x</K1>", {"a", "b"}},
                      NumberedCase{"10 is not 1", "<K0>a</K0><K10>j</K10>", {"a"}},
                      NumberedCase{"leading zero is another key", "<K0>a</K0><K01>z</K01>", {"a"}},
                      NumberedCase{"closing searched after the opening", "</K0><K0>a</K0>", {"a"}},
                      NumberedCase{"an item inside another", "<K0>a<K1>b</K1></K0>", {"a<K1>b</K1>", "b"}},
                      NumberedCase{"no closing ends the list", "<K0>a</K0><K1>b", {"a"}},
                      NumberedCase{"empty item ends the list", "<K0></K0><K1>b</K1>", {}},
                      NumberedCase{"limit",
                                   "<K0>0</K0><K1>1</K1><K2>2</K2><K3>3</K3><K4>4</K4><K5>5</K5><K6>6</K6>"
                                   "<K7>7</K7><K8>8</K8><K9>9</K9><K10>10</K10><K11>11</K11><K12>12</K12>",
                                   {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
                      NumberedCase{
                          "huge number", "<K0>a</K0><K99999999999999999999999>x</K99999999999999999999999>", {"a"}}),
    [](const auto& instance) { return vantro::testing::ParamName(instance.param.What, instance.index); });

}  // namespace
}  // namespace vantro::store
