// Which names of one source file are copied, linked instead, or made links to the first.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/plan/hard_link_plan.h"

namespace vantro::engine::plan {
namespace {

// The two identities agree in the first value and differ in the second (100 and 200), so a name
// holding one is not the same file as a name holding the other.
constexpr EntryIdentity kFirstFile{1, 100};
constexpr EntryIdentity kOtherFile{1, 200};

using S = NameStep;

TEST(HardLinkRule, StepsOfEachNameOfAGroup) {
    // Each GroupName is a marked flag and the identity its destination entry has now, std::nullopt
    // when there is none. Expected holds one step per name, at the same index.
    struct Case {
        const char* Name;
        std::vector<GroupName> Names;
        bool KeepsLinks;
        std::vector<NameStep> Expected;
    };
    // Order matters: the first name that is marked or present becomes First, and later ones are
    // judged against it. In {false, 100}, {false, 100} the second needs nothing; mark the first
    // and the same second becomes LinkUpdate. KeepsLinks false drops LinkUpdate, but a marked
    // later name still gets LinkInsteadOfCopy.
    const Case cases[] = {
        {"all new: the first is copied, the others linked instead",
         {{true, std::nullopt}, {true, std::nullopt}, {true, std::nullopt}},
         true,
         {S::First, S::LinkInsteadOfCopy, S::LinkInsteadOfCopy}},
        {"already one file: nothing", {{false, kFirstFile}, {false, kFirstFile}}, true, {S::First, S::Nothing}},
        {"separate equal files: made links",
         {{false, kFirstFile}, {false, kOtherFile}},
         true,
         {S::First, S::LinkUpdate}},
        {"first changed: an unmarked other name is linked again",
         {{true, kFirstFile}, {false, kFirstFile}},
         true,
         {S::First, S::LinkUpdate}},
        {"a destination without links: no updates, copies stay",
         {{false, kFirstFile}, {false, kOtherFile}, {true, std::nullopt}},
         false,
         {S::First, S::Nothing, S::LinkInsteadOfCopy}},
        {"an unmarked name missing in the destination is not added",
         {{false, kFirstFile}, {false, std::nullopt}},
         true,
         {S::First, S::Nothing}},
        {"the first has nothing to link to: the next name that has is first",
         {{false, std::nullopt}, {false, kOtherFile}, {false, kFirstFile}},
         true,
         {S::Nothing, S::First, S::LinkUpdate}},
        {"no name is copied or present: nothing",
         {{false, std::nullopt}, {false, std::nullopt}},
         true,
         {S::Nothing, S::Nothing}},
    };
    for (const Case& test : cases) EXPECT_EQ(LinkGroupSteps(test.Names, test.KeepsLinks), test.Expected) << test.Name;
}

}  // namespace
}  // namespace vantro::engine::plan
