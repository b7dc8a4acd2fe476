/*
 * Moves the program model to and from its settings file through a ProfileStore. Reading fills the
 * model step by step, and some steps rely on earlier ones, while writing sets the entries in the
 * order the file is to have. Most plain values go through the kSettingsFields table; lists, fonts,
 * window position and language are handled beside it. LoadSettings and SaveSettings wrap file
 * access around ReadSettings and WriteSettings, which need only a store.
 */
#include "store/program_settings.h"

#include <fmt/format.h>

#include "store/numbered_keys.h"
#include "store/store_lists.h"
#include "store/window_position.h"

namespace vantro::store {

namespace {

// The flags first: Rebuild must see the stored UseBuildInFont but still the initial UseFontHeight.
void ReadFonts(FontSettings& fonts, ProfileStore& store) {
    fonts.SetUseBuildInFont(FlagFromValue(store.GetBool("UseBuildInFont", 0)));
    fonts.Rebuild();
    fonts.SetUseFontSettings(FlagFromValue(store.GetBool("UseFontSettings", 1)));
    fonts.SetUseFontHeight(FlagFromValue(store.GetBool("UseFontHeight", 0)));
    // With the flag off, the stored font is ignored and the one Rebuild left stays. With it on,
    // each getter supplies the default, so a missing key keeps the current value.
    if (fonts.UseFontSettings()) {
        fonts.SetFaceName(store.GetString("FontDefName", fonts.FaceName()));
        fonts.SetCharSet(static_cast<std::uint8_t>(store.GetInt("FontDefCharset", fonts.CharSet())));
        fonts.SetHeight(store.GetInt("FontDefHeight", fonts.Height()));
        fonts.SetPitchAndFamily(static_cast<std::uint8_t>(store.GetInt("FontDefPitch", fonts.PitchAndFamily())));
    }
    fonts.Apply(HeightSwitch::ReplaceHeight);
}

// The font is written even when UseFontSettings is off, so its values stay in the file although
// ReadFonts then skips them.
void WriteFonts(const FontSettings& fonts, ProfileStore& store) {
    store.SetBool("UseBuildInFont", ValueFromFlag(fonts.UseBuildInFont()));
    store.SetBool("UseFontSettings", ValueFromFlag(fonts.UseFontSettings()));
    store.SetBool("UseFontHeight", ValueFromFlag(fonts.UseFontHeight()));
    store.SetString("FontDefName", fonts.FaceName());
    store.SetInt("FontDefCharset", fonts.CharSet());
    store.SetInt("FontDefHeight", fonts.Height());
    store.SetInt("FontDefPitch", fonts.PitchAndFamily());
}

}  // namespace

// The histories are appended to what the model already holds, so a second read into the same model
// would double them.
void ReadSettings(ProgramModel& model, ProfileStore& store) {
    ForEachListItem(store, "MasterFolder", [&](std::string item) { model.SourceHistory.push_back(std::move(item)); });
    ForEachListItem(store, "SlaveFolder",
                    [&](std::string item) { model.DestinationHistory.push_back(std::move(item)); });

    // Restored before Deactivate is applied, so a switched-off list still comes back.
    ForEachListItem(store, "Recent",
                    [&](const std::string& path) { model.Recent.AddRecent(path, RecentPosition::End); });
    if (FlagFromValue(store.GetBool("Deactivate", 0))) model.Recent.SetDeactivated(true);

    // An empty body is what a missing or unreadable file leaves.
    ReadFields(kSettingsFields, model, store, store.Body().empty() ? StoredFile::None : StoredFile::Existing);

    model.Settings.ExcludePatterns = ReadNumberedItems(store.Body(), kExcludePatternsKey, kSettingsExcludeLimit);

    ReadFonts(model.Fonts, store);

    model.WindowPosition = CanonicalWindowPosition(store.GetString("WinPos", ""));

    // An empty or missing name means no language was chosen; LanguageName then keeps what it held
    // before.
    model.DefaultLanguage = true;
    if (std::string language = store.GetString("LanguageName", ""); !language.empty()) {
        model.DefaultLanguage = false;
        model.LanguageName = std::move(language);
    }
}

void LoadSettings(ProgramModel& model, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
    // A failed load leaves the store empty: every key then reads as its default.
    (void)store.Load(path);
    ReadSettings(model, store);
}

void WriteSettings(const ProgramModel& model, ProfileStore& store) {
    WriteList(store, "Recent", model.Recent.Entries());
    store.SetBool("Deactivate", ValueFromFlag(model.Recent.Deactivated()));
    WriteList(store, "MasterFolder", model.SourceHistory);
    WriteList(store, "SlaveFolder", model.DestinationHistory);
    WriteFields(GroupFields(kSettingsFields, FieldGroup::Options), model, store);
    // Counts only the patterns written, so the numbering has no gap: "a", "", "b" become
    // ExcludePatterns0=a and ExcludePatterns1=b.
    std::size_t number = 0;
    // An empty item would end the list when it is read back.
    for (const std::string& pattern : model.Settings.ExcludePatterns)
        if (!pattern.empty()) store.SetString(fmt::format("{}{}", kExcludePatternsKey, number++), pattern);
    WriteFonts(model.Fonts, store);
    store.SetString("WinPos", model.WindowPosition);
    WriteFields(GroupFields(kSettingsFields, FieldGroup::Filters), model, store);
    // The default language is stored as an empty name, which ReadSettings turns back into
    // DefaultLanguage.
    store.SetString("LanguageName", model.DefaultLanguage ? std::string() : model.LanguageName);
    // ReadSettings does not take these two folders back; the model gets them from
    // ChooseStorageNoting.
    store.SetString("FolderHomeBase", model.ProgramFolder);
    store.SetString("FolderAppDir", model.StorageFolder);
    WriteFields(GroupFields(kSettingsFields, FieldGroup::Closing), model, store);
}

DocumentSave SaveSettings(const ProgramModel& model, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
    WriteSettings(model, store);
    return store.SaveExact(path);
}

}  // namespace vantro::store
