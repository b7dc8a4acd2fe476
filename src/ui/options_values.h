#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/option_table.h"
#include "engine/sync_settings.h"
#include "store/font_settings.h"
#include "ui/layer_names.h"

namespace vantro::ui {

// The buffer size as typed into the Options dialog, read like the C library's decimal conversion:
// leading blanks, an optional sign, then digits up to the first other character ("4096abc" is 4096).
// A result below 1 (no digits, zero, negative) gives the default; a number too large for an int
// gives the largest int.
[[nodiscard]] int CopyBufferFromText(std::string_view text);
// The buffer size as the edit shows it ("%d").
[[nodiscard]] std::string CopyBufferText(int copyBuffer);

// The compare-method list, by CompareMethod index.
inline constexpr std::array<std::string_view, 4> kCompareMethodNames{"MD4", "MD5", "SHA-1", "XXH128"};

// The options the Options dialog edits: the SyncSettings members whose kOptionTable entry names a
// control of the dialog. The other members stay at their defaults.
struct OptionsValues : SyncSettings {
    bool operator==(const OptionsValues&) const = default;
};

// The exclude field's text, one pattern a line, and back: blank lines are dropped, CR LF accepted.
[[nodiscard]] std::string ExcludeText(const std::vector<std::string>& patterns);
[[nodiscard]] std::vector<std::string> ExcludePatternsFromText(std::string_view text);

[[nodiscard]] OptionsValues OptionsFrom(const SyncSettings& settings);
void StoreOptions(const OptionsValues& values, SyncSettings& settings);

// The number of the Options dialog's widget for an option's control (ui::control); 0 for a control
// that is not in the dialog.
[[nodiscard]] int OptionsControlNumber(OptionControl control);

// What an option's control shows and what it gives back. A bool is a check box; a number with
// choices a combo box, showing kNoSelection for a value that is none of them; text, a number and a
// list of patterns an edit (the copy buffer and the exclude field as their own functions spell them).
[[nodiscard]] bool CheckedIn(const OptionEntry& option, const OptionsValues& values);
void SetChecked(const OptionEntry& option, bool checked, OptionsValues& values);
[[nodiscard]] int IndexIn(const OptionEntry& option, const OptionsValues& values);
void SetIndex(const OptionEntry& option, int index, OptionsValues& values);
[[nodiscard]] std::string TextIn(const OptionEntry& option, const OptionsValues& values);
void SetText(const OptionEntry& option, std::string_view text, OptionsValues& values);

// What the Options dialog works on while it is open: a copy of the options and of the interface
// font. Nothing reaches the program until Commit (the OK button); dropping it is Cancel.
class OptionsWorkingCopy {
public:
    // `workingFonts` is the dialog's own FontSettings (owned by the dialog as its window); it takes
    // a copy of `mainFonts`.
    OptionsWorkingCopy(const SyncSettings& settings, const FontSettings& mainFonts, FontSettings& workingFonts);

    [[nodiscard]] OptionsValues& Values() { return values_; }
    [[nodiscard]] const OptionsValues& Values() const { return values_; }
    [[nodiscard]] FontSettings& Fonts() { return workingFonts_; }

    // A font from the font chooser: its height counts only when it differs from the main window's
    // own font height; otherwise only face, character set and pitch take effect.
    void ChooseFont(const FontDescription& chosen);
    // Back to the font the window would have without a chosen font.
    void ResetFont();

    // OK: the options and the working font settings go to the program.
    void Commit(SyncSettings& settings, FontSettings& mainFonts) const;

private:
    OptionsValues values_;
    std::int32_t mainOwnHeight_ = 0;
    FontSettings& workingFonts_;
};

}  // namespace vantro::ui
