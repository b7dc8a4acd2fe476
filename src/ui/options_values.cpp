/*
 * Moves option values between the program's settings, the dialog's working copy and the text, tick
 * or list position a control shows. kOptionTable drives it: OptionsFrom and StoreOptions walk its
 * entries, and the accessors use an entry's member pointer to reach the field, whose type picks
 * the conversion. OptionsWorkingCopy joins this with a copy of the font settings, so edits stay
 * local until Commit writes both back.
 */
#include "ui/options_values.h"

#include "engine/scan/exclude_patterns.h"
#include "store/program_model.h"
#include "ui/layer_names.h"
#include "ui/resource_numbers.h"

#include <cctype>
#include <climits>
#include <cstdint>

#include <fmt/format.h>

namespace vantro::ui {

int CopyBufferFromText(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])) != 0) ++position;
    bool negative = false;
    // At most one sign is taken: "+-5" stops at the "-" with no digits read and so ends as the
    // default.
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // Accumulated as a magnitude that stops growing once it is past any int.
    std::int64_t magnitude = 0;
    // Growth stops at 2147483649, so the largest value multiplied is 2147483648 and the result
    // stays below 21474836490, far inside 64 bits.
    constexpr std::int64_t kBeyondInt = std::int64_t{INT_MAX} + 2;
    // Digits are still consumed after growth has stopped: "99999999999" holds 9999999999 after ten
    // digits, skips the eleventh and ends as INT_MAX.
    for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])) != 0; ++position) {
        if (magnitude < kBeyondInt) magnitude = magnitude * 10 + (text[position] - '0');
    }
    // The sign is judged before the size, so "-99999999999" gives the default and not the largest
    // int.
    if (negative || magnitude < 1) return kDefaultCopyBuffer;
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

std::string CopyBufferText(int copyBuffer) {
    return fmt::format("{}", copyBuffer);
}

std::string ExcludeText(const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& pattern : patterns) {
        // The break goes in front of a pattern, so the text never gains a trailing one: "*.tmp"
        // and "cache/" become "*.tmp\ncache/".
        if (!text.empty()) text.push_back('\n');
        text.append(pattern);
    }
    return text;
}

// "#" lines stay: they are comments the user wrote and are ignored when matching.
std::vector<std::string> ExcludePatternsFromText(std::string_view text) {
    return PatternLines(text, CommentLines::Keep);
}

OptionsValues OptionsFrom(const SyncSettings& settings) {
    OptionsValues values;
    for (const OptionEntry& option : kOptionTable)
        if (InOptionsDialog(option.Control)) CopyOption(option, settings, values);
    return values;
}

// Copies only the options that have a control in the dialog. Assigning the whole struct instead
// would overwrite the remaining settings with the defaults that `values` still holds for them.
void StoreOptions(const OptionsValues& values, SyncSettings& settings) {
    for (const OptionEntry& option : kOptionTable)
        if (InOptionsDialog(option.Control)) CopyOption(option, values, settings);
}

int OptionsControlNumber(OptionControl control) {
    namespace id = ui::control;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new control; the return after the switch covers values outside the enumeration.
    switch (control) {
        case OptionControl::None:
        case OptionControl::MainWindow:
            return 0;
        case OptionControl::NameEdit:
            return id::kOptionsName;
        case OptionControl::ExtensionEdit:
            return id::kOptionsExtension;
        case OptionControl::IgnoreProtectionCheck:
            return id::kOptionsIgnoreWriteProtect;
        case OptionControl::RecycleCheck:
            return id::kOptionsRecycle;
        case OptionControl::AutoDestCheck:
            return id::kOptionsAutoDest;
        case OptionControl::OwnCopyCheck:
            return id::kOptionsCopyNoWindows;
        case OptionControl::CopyBufferEdit:
            return id::kOptionsCopyBuffer;
        case OptionControl::CopyFirstCheck:
            return id::kOptionsCopyFirst;
        case OptionControl::CompareMethodCombo:
            return id::kOptionsCompareMethod;
        case OptionControl::ShowReportCheck:
            return id::kOptionsShowReport;
        case OptionControl::SkipHiddenCheck:
            return id::kOptionsSkipHidden;
        case OptionControl::LogChangesOnlyCheck:
            return id::kOptionsLogChangesOnly;
        case OptionControl::ExcludeEdit:
            return id::kOptionsExclude;
        case OptionControl::KeepAttributesCheck:
            return id::kOptionsKeepAttributes;
        case OptionControl::KeepHardLinksCheck:
            return id::kOptionsKeepHardLinks;
        case OptionControl::KeepXattrsCheck:
            return id::kOptionsKeepXattrs;
    }
    return 0;
}

namespace {

// Calls visit with the option's member in the values when it holds a Value.
template <typename Value, typename Visit>
void WithMember(const OptionEntry& option, OptionsValues& values, Visit&& visit) {
    // get_if gives null when the entry's member has another type, so a mismatched write changes
    // nothing.
    if (const auto* member = std::get_if<Value SyncSettings::*>(&option.Member)) visit(values.*(*member));
}

template <typename Value>
[[nodiscard]] const Value* MemberIn(const OptionEntry& option, const OptionsValues& values) {
    const auto* member = std::get_if<Value SyncSettings::*>(&option.Member);
    // The pointer leads into `values` itself and is valid only as long as that object; null means
    // the option is of another type.
    return member == nullptr ? nullptr : &(values.*(*member));
}

}  // namespace

bool CheckedIn(const OptionEntry& option, const OptionsValues& values) {
    const bool* value = MemberIn<bool>(option, values);
    // An option that is not a bool reads as unchecked.
    return value != nullptr && *value;
}

void SetChecked(const OptionEntry& option, bool checked, OptionsValues& values) {
    WithMember<bool>(option, values, [&](bool& value) { value = checked; });
}

int IndexIn(const OptionEntry& option, const OptionsValues& values) {
    const int* value = MemberIn<int>(option, values);
    return value == nullptr ? kNoSelection : ComboSelection(*value, option.Choices);
}

void SetIndex(const OptionEntry& option, int index, OptionsValues& values) {
    // The list position is stored as the value itself, with no mapping in between.
    WithMember<int>(option, values, [&](int& value) { value = index; });
}

// An entry holds one kind of member, so at most one branch applies; a bool option falls through to
// the empty string.
std::string TextIn(const OptionEntry& option, const OptionsValues& values) {
    if (const auto* text = MemberIn<std::string>(option, values)) return *text;
    if (const auto* number = MemberIn<int>(option, values)) return CopyBufferText(*number);
    if (const auto* patterns = MemberIn<std::vector<std::string>>(option, values)) return ExcludeText(*patterns);
    return {};
}

// At most one of the three calls reaches its lambda, the one matching the member's type. Any int
// option set through here follows the copy buffer's rules, including its default for unusable
// text.
void SetText(const OptionEntry& option, std::string_view text, OptionsValues& values) {
    WithMember<std::string>(option, values, [&](std::string& value) { value = text; });
    WithMember<int>(option, values, [&](int& value) { value = CopyBufferFromText(text); });
    WithMember<std::vector<std::string>>(
        option, values, [&](std::vector<std::string>& value) { value = ExcludePatternsFromText(text); });
}

// The main window's own font height is recorded once, here, and ChooseFont compares against it
// later. `workingFonts` is kept by reference and must outlive this object.
OptionsWorkingCopy::OptionsWorkingCopy(const SyncSettings& settings, const FontSettings& mainFonts,
                                       FontSettings& workingFonts)
    : values_(OptionsFrom(settings)), mainOwnHeight_(mainFonts.OwnHeight()), workingFonts_(workingFonts) {
    mainFonts.CopyTo(workingFonts_);
}

void OptionsWorkingCopy::ChooseFont(const FontDescription& chosen) {
    // With a recorded height of 12, choosing a font of height 12 turns the flag off and one of
    // height 14 turns it on.
    workingFonts_.SetUseFontHeight(chosen.Height != mainOwnHeight_);
    workingFonts_.TakeFont(chosen);
}

void OptionsWorkingCopy::ResetFont() {
    workingFonts_.SetUseFontHeight(false);
    workingFonts_.Rebuild();
}

// The working copy is left unchanged, so it still matches what was written.
void OptionsWorkingCopy::Commit(SyncSettings& settings, FontSettings& mainFonts) const {
    StoreOptions(values_, settings);
    workingFonts_.CopyTo(mainFonts);
}

}  // namespace vantro::ui
