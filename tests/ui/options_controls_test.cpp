/*
 * Walks the whole option table and checks that each option shown in the options dialog has its own
 * control and survives the way through it. One test sends a value from shown settings through the
 * control accessors into fresh ones; another sends it through OptionsFrom and StoreOptions. Since
 * the tests loop over the table, a new option is covered as soon as it has an entry there.
 */
#include <gtest/gtest.h>

#include <set>
#include <variant>

#include "engine/option_table.h"
#include "ui/options_values.h"

#include "support/option_values.h"

namespace vantro::ui {
namespace {

using testing::OptionText;
using testing::SetUnlikeDefault;

// An entry holding std::monostate points to no settings field, so there is no value to carry or
// compare.
bool HasMember(const OptionEntry& option) {
    return !std::holds_alternative<std::monostate>(option.Member);
}

TEST(OptionsControls, EachOptionOfTheDialogHasAWidgetOfItsOwn) {
    std::set<int> numbers;
    for (const OptionEntry& option : kOptionTable) {
        SCOPED_TRACE(option.Name);
        const int number = OptionsControlNumber(option.Control);
        EXPECT_EQ(number != 0, InOptionsDialog(option.Control));
        // Zero means no widget and may occur many times; any other number may be used once, or two
        // options would share a widget.
        if (number != 0) {
            EXPECT_TRUE(numbers.insert(number).second) << number;
        }
    }
}

// What the window does: a bool through a check box, a number with choices through a combo box,
// everything else through an edit's text.
void ThroughItsControl(const OptionEntry& option, const OptionsValues& shown, OptionsValues& taken) {
    // An int without choices also ends in the last branch and travels as text.
    if (std::holds_alternative<bool SyncSettings::*>(option.Member))
        SetChecked(option, CheckedIn(option, shown), taken);
    else if (std::holds_alternative<int SyncSettings::*>(option.Member) && option.Choices > 0)
        SetIndex(option, IndexIn(option, shown), taken);
    else
        SetText(option, TextIn(option, shown), taken);
}

TEST(OptionsControls, EveryOptionOfTheDialogComesBackFromItsControl) {
    for (const OptionEntry& option : kOptionTable) {
        if (!InOptionsDialog(option.Control)) continue;
        SCOPED_TRACE(option.Name);
        OptionsValues shown;
        SetUnlikeDefault(option, shown);
        OptionsValues taken;
        ThroughItsControl(option, shown, taken);
        EXPECT_EQ(OptionText(option, taken), OptionText(option, shown));
        // Without this check the test would also pass if the value got lost on both sides and only
        // defaults were compared.
        EXPECT_NE(OptionText(option, taken), OptionText(option, OptionsValues{}));
    }
}

TEST(OptionsControls, TheDialogCarriesItsOwnOptionsAndLeavesTheOthers) {
    for (const OptionEntry& option : kOptionTable) {
        if (!HasMember(option)) continue;
        SCOPED_TRACE(option.Name);
        SyncSettings changed;
        SetUnlikeDefault(option, changed);
        const OptionsValues values = OptionsFrom(changed);
        SyncSettings stored;
        StoreOptions(values, stored);
        // For an option outside the dialog the change must be dropped, so the default is expected.
        // The conditional yields a temporary, which the reference keeps alive to the end of the
        // loop body.
        const SyncSettings& expected = InOptionsDialog(option.Control) ? changed : SyncSettings{};
        EXPECT_EQ(OptionText(option, values), OptionText(option, expected));
        EXPECT_EQ(OptionText(option, stored), OptionText(option, expected));
    }
}

}  // namespace
}  // namespace vantro::ui
