/*
 * Decides whether the chosen folders can be used for a run, and returns the first refusal found or
 * nothing. CheckFolderSelection picks between the two folder texts and the row lists, and both
 * ways end in CheckPair, which applies the same tests to one source and one destination. The
 * callers differ only in the follow-ups they hand over, which tell the window where to send the
 * user. The settings are changed only after every test has passed.
 */
#include "run/folder_check.h"

#include <cstddef>

#include "fs/program_paths.h"

namespace vantro::run {

namespace {

// An existing folder, reached through links if need be: the user may name a linked folder.
bool IsExistingFolder(const std::string& text, EntryInfo& status) {
    // status is written only on success, so the caller may use it only after a true result.
    const Result<EntryInfo> info = LookAtFollowingLinks(text);
    if (!info || info->Kind != EntryKind::Folder) return false;
    status = info.Value();
    return true;
}

// "/data" becomes "/data/" and "/data/" stays as it is, so both spellings compare equal.
std::string WithSeparator(const std::string& text) {
    return text.ends_with('/') ? text : text + '/';
}

FolderRefusal Refuse(const TextLookup& texts, std::string_view key, RefusalFollowUp followUp) {
    return {texts.Text(key), followUp};
}

FolderRefusal Missing(const TextLookup& texts, const std::string& folder, RefusalFollowUp followUp) {
    return {FormatText(texts, "FrmMain.m_acMFolderExists", folder), followUp};
}

// What the window does next for each kind of refusal, since the same fault leads to another
// control for folder texts than for lists.
struct PairFollowUps {
    RefusalFollowUp SourceEmpty;
    RefusalFollowUp DestinationEmpty;
    RefusalFollowUp SourceMissing;
    RefusalFollowUp DestinationMissing;
};

// One pair: both named, both existing folders, and not the same folder. The run joins a folder text
// and a "/" when it lacks one, and a folder may be named by more than one text, so "the same" means
// the same text with its separator or the same folder on disk.
std::optional<FolderRefusal> CheckPair(const std::string& source, const std::string& destination,
                                       const TextLookup& texts, const PairFollowUps& followUps) {
    // Empty texts are refused before the disk is looked at, so they get their own message instead
    // of the one for a missing folder.
    if (source.empty()) return Refuse(texts, "FrmMain.m_acMNoMaster", followUps.SourceEmpty);
    if (destination.empty()) return Refuse(texts, "FrmMain.m_acMNoSlave", followUps.DestinationEmpty);
    EntryInfo sourceStatus;
    EntryInfo destinationStatus;
    if (!IsExistingFolder(source, sourceStatus)) return Missing(texts, source, followUps.SourceMissing);
    if (!IsExistingFolder(destination, destinationStatus)) {
        return Missing(texts, destination, followUps.DestinationMissing);
    }
    // Comparing identities catches a folder named once directly and once through a link, where the
    // texts differ.
    const bool sameFolder = sourceStatus.Identity == destinationStatus.Identity;
    if (sameFolder || WithSeparator(source) == WithSeparator(destination)) {
        return Refuse(texts, "FrmMain.m_acMSameFolder", RefusalFollowUp::None);
    }
    return std::nullopt;
}

// The lengths are compared first, which lets the loop index both lists with one counter. Three
// sources and two destinations are refused as a missing destination before any row is checked.
std::optional<FolderRefusal> CheckLists(const FolderSelection& selection, const TextLookup& texts) {
    if (selection.SourceList.size() > selection.DestinationList.size()) {
        return Refuse(texts, "FrmMain.m_acMNoSlave", RefusalFollowUp::None);
    }
    if (selection.SourceList.size() < selection.DestinationList.size()) {
        return Refuse(texts, "FrmMain.m_acMNoMaster", RefusalFollowUp::None);
    }
    const PairFollowUps followUps{RefusalFollowUp::None, RefusalFollowUp::None, RefusalFollowUp::FocusSourceList,
                                  RefusalFollowUp::FocusDestinationList};
    for (std::size_t pair = 0; pair < selection.SourceList.size(); ++pair) {
        if (auto refusal = CheckPair(selection.SourceList[pair], selection.DestinationList[pair], texts, followUps)) {
            return refusal;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<FolderRefusal> CheckFolderSelection(const FolderSelection& selection, FolderCheckMode mode,
                                                  const TextLookup& texts, SyncSettings& settings) {
    std::optional<FolderRefusal> refusal;
    if (mode == FolderCheckMode::Synchronize && selection.UsesFolderLists()) {
        refusal = CheckLists(selection, texts);
    } else {
        const PairFollowUps followUps{RefusalFollowUp::BrowseSource, RefusalFollowUp::BrowseDestination,
                                      RefusalFollowUp::FocusSourceFolder, RefusalFollowUp::FocusDestinationFolder};
        refusal = CheckPair(selection.SourceFolder, selection.DestinationFolder, texts, followUps);
    }
    if (refusal) return refusal;
    // Reached only when nothing was refused; a refusal leaves both filters as they were.
    if (settings.Name.empty()) settings.Name = "*";
    if (settings.Extension.empty()) settings.Extension = "*";
    return std::nullopt;
}

}  // namespace vantro::run
