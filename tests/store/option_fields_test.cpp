/*
 * Checks which tables of option fields IsWellFormedTable accepts. Three fitting fields serve as a
 * base, and each rejected table departs from them in one respect, so a failure points to a single
 * rule.
 */
#include "store/option_fields.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace vantro::store {
namespace {

// The flag and the combo share the default group, while the text field below is in Folders; the
// case of the broken run depends on this.
constexpr OptionField kFlag{.Key = "A", .Member = &SyncSettings::Recycle, .Encoding = FieldEncoding::Flag};
constexpr OptionField kCombo{
    .Key = "B", .Member = &SyncSettings::DateMode, .Encoding = FieldEncoding::Combo, .Count = 3};
constexpr OptionField kText{
    .Key = "C", .Member = &ProgramModel::SourceFolder, .Encoding = FieldEncoding::Text, .Group = FieldGroup::Folders};

// Takes the field by value, so the change is made to a copy and the shared constants stay as they
// are.
OptionField With(OptionField field, auto change) {
    change(field);
    return field;
}

TEST(OptionFieldTableTest, AMisfitFieldOrABrokenRunIsRejected) {
    struct Case {
        std::string_view What;
        std::vector<OptionField> Fields;
        bool WellFormed;
    };
    // Fields of one group must stand together: flag, text, combo fails because the text's group
    // splits the other two. Encoding and member type must agree. A flag's defaults can only be 0
    // or 1, so 2 fails for either kind of default. A combo with 3 entries has the indexes 0 to 2,
    // so a default of 3 is past the end.
    const Case cases[] = {
        {"fitting fields in runs", {kFlag, kCombo, kText}, true},
        {"a key twice", {kFlag, With(kCombo, [](OptionField& f) { f.Key = "A"; })}, false},
        {"a run broken by another group", {kFlag, kText, kCombo}, false},
        {"a flag on a number", {With(kFlag, [](OptionField& f) { f.Member = &SyncSettings::CopyBuffer; })}, false},
        {"a number on a flag", {With(kCombo, [](OptionField& f) { f.Member = &ProgramModel::EnableLog; })}, false},
        {"text on a flag", {With(kText, [](OptionField& f) { f.Member = &SyncSettings::AutoDest; })}, false},
        {"a flag defaulting to 2", {With(kFlag, [](OptionField& f) { f.Default = 2; })}, false},
        {"an older file's flag of 2", {With(kFlag, [](OptionField& f) { f.OlderFileDefault = 2; })}, false},
        {"a combo default past its entries", {With(kCombo, [](OptionField& f) { f.Default = 3; })}, false},
        {"a combo without entries", {With(kCombo, [](OptionField& f) { f.Count = 0; })}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWellFormedTable(c.Fields), c.WellFormed) << c.What;
}

}  // namespace
}  // namespace vantro::store
