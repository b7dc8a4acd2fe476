#include "store/program_settings.h"

#include "store/store_lists.h"
#include "store/window_position.h"

namespace vantro {

namespace {

// A settings file written before the option existed read as skipping them, so an upgrade never starts
// deleting destination dot files its runs never saw; without any settings file, the default holds.
std::uint8_t SkipHiddenWhenAbsent(const ProfileStore& store) {
    return store.Body().empty() ? 0 : 1;
}

void ReadOptions(SyncSettings& settings, ProfileStore& store) {
    settings.Recycle = FlagFromValue(store.GetBool("Recycle", 0));
    settings.AddMaster = CheckedFromState(store.GetInt("AddMaster", 1));
    settings.CheckDate = CheckedFromState(store.GetInt("CheckDate", 0));
    settings.CheckSize = CheckedFromState(store.GetInt("CheckSize", 1));
    settings.CheckContent = CheckedFromState(store.GetInt("CheckContent", 0));
    settings.ShowReport = FlagFromValue(store.GetBool("ShowReport", 0));
    settings.EmptyFolders = CheckedFromState(store.GetInt("EmptyFolders", 0));
    settings.RemoveSlave = CheckedFromState(store.GetInt("RemoveSlave", 1));
    settings.AskOperation = CheckedFromState(store.GetInt("AskOperation", 1));
    settings.IgnoreProtection = FlagFromValue(store.GetBool("IgnoreProtection", 0));
    settings.DateMode = ComboSelection(store.GetInt("DateMode", 0), kDateModeCount);
    settings.EndAction = ComboSelection(store.GetInt("EndAction", 0), kEndActionCount);
    settings.AutoDest = FlagFromValue(store.GetBool("AutoDest", 0));
    settings.CopyNoWindows = FlagFromValue(store.GetBool("CopyNoWindows", 0));
    settings.CopyBuffer = store.GetInt("CopyBuffer", 20480);
    settings.CopyFirst = FlagFromValue(store.GetBool("CopyFirst", 1));
    settings.CompareMethod = store.GetInt("CompareMethod", 1);
    settings.SkipHidden = FlagFromValue(store.GetBool("SkipHiddenNames", SkipHiddenWhenAbsent(store)));
}

// The flags first: Rebuild must see the stored UseBuildInFont but still the initial UseFontHeight.
void ReadFonts(FontSettings& fonts, ProfileStore& store) {
    fonts.SetUseBuildInFont(FlagFromValue(store.GetBool("UseBuildInFont", 0)));
    fonts.Rebuild();
    fonts.SetUseFontSettings(FlagFromValue(store.GetBool("UseFontSettings", 1)));
    fonts.SetUseFontHeight(FlagFromValue(store.GetBool("UseFontHeight", 0)));
    if (fonts.UseFontSettings()) {
        fonts.SetFaceName(store.GetString("FontDefName", fonts.FaceName()));
        fonts.SetCharSet(static_cast<std::uint8_t>(store.GetInt("FontDefCharset", fonts.CharSet())));
        fonts.SetHeight(store.GetInt("FontDefHeight", fonts.Height()));
        fonts.SetPitchAndFamily(static_cast<std::uint8_t>(store.GetInt("FontDefPitch", fonts.PitchAndFamily())));
    }
    fonts.Apply(HeightSwitch::ReplaceHeight);
}

void WriteOptions(const ProgramModel& model, ProfileStore& store) {
    const SyncSettings& settings = model.Settings;
    store.SetBool("Recycle", ValueFromFlag(settings.Recycle));
    store.SetInt("AddMaster", StateFromChecked(settings.AddMaster));
    store.SetInt("CheckDate", StateFromChecked(settings.CheckDate));
    store.SetInt("CheckSize", StateFromChecked(settings.CheckSize));
    store.SetInt("CheckContent", StateFromChecked(settings.CheckContent));
    store.SetBool("ShowReport", ValueFromFlag(settings.ShowReport));
    store.SetInt("EmptyFolders", StateFromChecked(settings.EmptyFolders));
    store.SetInt("RemoveSlave", StateFromChecked(settings.RemoveSlave));
    store.SetInt("AskOperation", StateFromChecked(settings.AskOperation));
    store.SetBool("IgnoreProtection", ValueFromFlag(settings.IgnoreProtection));
    store.SetInt("DateMode", settings.DateMode);
    store.SetInt("EndAction", settings.EndAction);
    store.SetBool("EnableLog", ValueFromFlag(model.EnableLog));
    store.SetBool("ArchiveLog", ValueFromFlag(model.ArchiveLog));
    store.SetBool("AutoDest", ValueFromFlag(settings.AutoDest));
    store.SetBool("CopyNoWindows", ValueFromFlag(settings.CopyNoWindows));
    store.SetInt("CopyBuffer", settings.CopyBuffer);
    store.SetBool("CopyFirst", ValueFromFlag(settings.CopyFirst));
    store.SetInt("CompareMethod", settings.CompareMethod);
    store.SetBool("FolderLists", ValueFromFlag(model.FolderListsShown));
    store.SetBool("SkipHiddenNames", ValueFromFlag(settings.SkipHidden));
}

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

void ReadSettings(ProgramModel& model, ProfileStore& store) {
    ForEachListItem(store, "MasterFolder", [&](std::string item) { model.SourceHistory.push_back(std::move(item)); });
    ForEachListItem(store, "SlaveFolder",
                    [&](std::string item) { model.DestinationHistory.push_back(std::move(item)); });

    // Restored before Deactivate is applied, so a switched-off list still comes back.
    ForEachListItem(store, "Recent",
                    [&](const std::string& path) { model.Recent.AddRecent(path, RecentPosition::End); });
    if (FlagFromValue(store.GetBool("Deactivate", 0))) model.Recent.SetDeactivated(true);

    ReadOptions(model.Settings, store);
    model.Settings.Extension = store.GetString("Extension", "*");
    model.Settings.Name = store.GetString("Name", "*");

    ReadFonts(model.Fonts, store);

    model.WindowPosition = CanonicalWindowPosition(store.GetString("WinPos", ""));

    model.DefaultLanguage = true;
    if (std::string language = store.GetString("LanguageName", ""); !language.empty()) {
        model.DefaultLanguage = false;
        model.LanguageName = std::move(language);
    }

    model.EnableLog = FlagFromValue(store.GetInt("EnableLog", 1));
    model.ArchiveLog = FlagFromValue(store.GetInt("ArchiveLog", 1));
    model.FolderListsShown = FlagFromValue(store.GetInt("FolderLists", 1));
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
    WriteOptions(model, store);
    WriteFonts(model.Fonts, store);
    store.SetString("WinPos", model.WindowPosition);
    store.SetString("Extension", model.Settings.Extension);
    store.SetString("Name", model.Settings.Name);
    store.SetString("LanguageName", model.DefaultLanguage ? std::string() : model.LanguageName);
    store.SetString("FolderHomeBase", model.ProgramFolder);
    store.SetString("FolderAppDir", model.StorageFolder);
}

bool SaveSettings(const ProgramModel& model, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
    WriteSettings(model, store);
    return store.Save(path);
}

}  // namespace vantro
