/*
 * Decides whether mounts make the source and destination trees share folders, and turns such a
 * meeting into a refusal text. The check opens both roots, finds the mount and path each is held
 * at, and translates these through one reading of the mount table into places on a file system,
 * where they can be compared whatever path led to them. The two roots are compared first, then the
 * mounts inside the destination, then those inside the source; the first meeting found ends the
 * search. What cannot be determined also ends in a refusal, except for a destination that cannot
 * be opened.
 */
#include "engine/scan/mount_meeting.h"

#include <fmt/format.h>

#include "fs/tree_access.h"

namespace vantro::engine::scan {

namespace {

using fs::MountOverlap;

// Doubt travels as a meeting of its own kind, with both folders left empty, so callers cannot
// mistake it for the empty optional that means no meeting.
std::optional<MountMeeting> CannotTell(std::string why) {
    return MountMeeting{MountMeeting::Kind::CannotTell, {}, {}, std::move(why)};
}

// Both folders are relative to their roots, and an empty one stands for the root itself. They are
// copied, so the result does not depend on the table the views may point into.
std::optional<MountMeeting> OneFolder(std::string_view sourceFolder, std::string_view destinationFolder) {
    return MountMeeting{MountMeeting::Kind::OneFolder, std::string(sourceFolder), std::string(destinationFolder), {}};
}

// Two roots reached through two mounts of one file system: one is a folder of the other tree when
// its place there lies within the other's.
std::optional<MountMeeting> RootsMeeting(const fs::FileSystemPlace& source, const fs::FileSystemPlace& destination) {
    // Paths are comparable only on one file system. Two roots on the very same mount are not
    // joined by a second mount, so they are no meeting here.
    if (source.Mount == destination.Mount || !source.Mount->SameFileSystem(*destination.Mount)) return std::nullopt;
    // With the source at /data and the destination at /data/sub on that file system, the source's
    // folder "sub" is the destination root, giving "sub" and "".
    if (fs::PathWithin(destination.Path, source.Path))
        return OneFolder(fs::PathBelow(destination.Path, source.Path), "");
    if (fs::PathWithin(source.Path, destination.Path))
        return OneFolder("", fs::PathBelow(source.Path, destination.Path));
    return std::nullopt;
}

// A mount inside one root (tree) against the other root's place (other).
enum class Side { Source, Destination };

// Called once per direction: side says which tree the mounts lie in, and so which of the two
// result folders gets the mount point's relative path.
std::optional<MountMeeting> MountsMeeting(const std::vector<fs::MountEntry>& table, const fs::HeldPlace& tree,
                                          Side side, const fs::FileSystemPlace& other) {
    for (const fs::MountEntry* mount : fs::MountsInside(table, tree)) {
        const std::string_view inside = fs::PathBelow(mount->Point, tree.Path);
        switch (fs::OverlapOf(*mount, other)) {
            case MountOverlap::Apart:
                continue;
            // The mount shows a part of the other tree. For a mount at "in" inside the destination
            // that shows /data/a, with the source at /data, shown is "a" and the result pairs
            // source folder "a" with destination folder "in".
            case MountOverlap::Within: {
                const std::string_view shown = fs::PathBelow(mount->Root, other.Path);
                return side == Side::Destination ? OneFolder(shown, inside) : OneFolder(inside, shown);
            }
            // Here the mount shows a folder above the other root, so that whole tree appears
            // somewhere below the mount point. Only the holding side gets a folder; the other
            // stays empty, meaning its root.
            case MountOverlap::Holds:
                return MountMeeting{side == Side::Destination ? MountMeeting::Kind::DestinationHoldsSource
                                                              : MountMeeting::Kind::SourceHoldsDestination,
                                    side == Side::Source ? std::string(inside) : std::string(),
                                    side == Side::Destination ? std::string(inside) : std::string(),
                                    {}};
            // Ends the search at once, even if a later mount would be a definite meeting: both
            // outcomes lead to a refusal.
            case MountOverlap::Unknown:
                return CannotTell(fmt::format(
                    "the mount at {} shows a folder of the other tree's file system that is no longer there ({})",
                    mount->Point, mount->Root));
        }
    }
    return std::nullopt;
}

// Expects root to end with "/": "/s/" and "a/b" give "/s/a/b/", while an empty below leaves the
// root as it is.
std::string Shown(const std::string& root, const std::string& below) {
    return below.empty() ? root : root + below + "/";
}

// Asks the open handle for both values, so they describe the folder actually held; shown is handed
// along as the name to report. Either failure is returned as the error.
Result<fs::HeldPlace> PlaceOf(const fs::FolderHandle& folder, const std::string& shown) {
    const Result<std::uint64_t> mount = fs::MountOf(folder, shown);
    if (!mount) return mount.Error();
    Result<std::string> path = fs::SeenPathOf(folder, shown);
    if (!path) return path.Error();
    return fs::HeldPlace{mount.Value(), std::move(path.Value())};
}

}  // namespace

// Works on the given table and places alone and opens nothing. A null pointer stands for a root
// that could not be opened, and the two roots are treated differently then.
std::optional<MountMeeting> FindMountMeeting(const std::vector<fs::MountEntry>& table, const fs::HeldPlace* source,
                                             const fs::HeldPlace* destination) {
    if (destination == nullptr) return std::nullopt;
    const std::optional<fs::FileSystemPlace> destinationPlace = fs::PlaceOnFileSystem(table, *destination);
    if (!destinationPlace) return CannotTell("the destination folder is not where the mount table places its mount");
    if (source == nullptr) {
        // Without a source place no overlap can be computed, but a destination with no mounts
        // inside it is let through; a single mount there is enough for doubt.
        if (fs::MountsInside(table, *destination).empty()) return std::nullopt;
        return CannotTell("the source folder cannot be opened, and a mount lies inside the destination folder");
    }
    const std::optional<fs::FileSystemPlace> sourcePlace = fs::PlaceOnFileSystem(table, *source);
    if (!sourcePlace) return CannotTell("the source folder is not where the mount table places its mount");
    if (auto met = RootsMeeting(*sourcePlace, *destinationPlace)) return met;
    if (auto met = MountsMeeting(table, *destination, Side::Destination, *sourcePlace)) return met;
    return MountsMeeting(table, *source, Side::Source, *destinationPlace);
}

std::string MeetingRefusalText(MountMeeting::Kind kind, std::string_view sourceFolder,
                               std::string_view destinationFolder) {
    switch (kind) {
        case MountMeeting::Kind::DestinationHoldsSource:
            return fmt::format(
                "Refused: the destination folder {} holds the source folder {} (a mount joins the two trees). "
                "Nothing was changed.",
                destinationFolder, sourceFolder);
        case MountMeeting::Kind::SourceHoldsDestination:
            return fmt::format(
                "Refused: the source folder {} holds the destination folder {} (a mount joins the two trees). "
                "Nothing was changed.",
                sourceFolder, destinationFolder);
        // OneFolder takes the text after the switch. CannotTell would get that text too, so a
        // caller has to handle it beforehand, as MountMeetingRefusal does.
        case MountMeeting::Kind::OneFolder:
        case MountMeeting::Kind::CannotTell:
            break;
    }
    return fmt::format(
        "Refused: the source folder {} and the destination folder {} are one folder (a mount joins the two trees). "
        "Nothing was changed.",
        sourceFolder, destinationFolder);
}

// An empty result means there is no refusal; otherwise the text is ready to show.
std::optional<std::string> MountMeetingRefusal(RunRoots& opened, const Roots& roots) {
    const std::string& source = roots.Source;
    const std::string& destination = roots.Destination;
    const auto cannotTell = [&](std::string_view why) {
        return fmt::format(
            "Refused: cannot tell whether a mount joins the source folder {} and the destination folder {}: {}. "
            "Nothing was changed.",
            source, destination, why);
    };
    // A destination the run cannot open is one it changes nothing in.
    const Result<std::shared_ptr<const fs::FolderHandle>> destinationFolder = opened.Open(destination);
    if (!destinationFolder) return std::nullopt;
    const Result<std::vector<fs::MountEntry>> table = fs::ReadMountTable();
    if (!table) return cannotTell("the mount table cannot be read (" + table.Error().Message() + ")");
    const Result<fs::HeldPlace> destinationPlace = PlaceOf(*destinationFolder.Value(), destination);
    if (!destinationPlace)
        return cannotTell("the destination folder has no path here (" + destinationPlace.Error().Message() + ")");
    // A source that fails to open is not refused here: sourcePlace stays empty and
    // FindMountMeeting gets null. One that opens but has no path is refused.
    const Result<std::shared_ptr<const fs::FolderHandle>> sourceFolder = opened.Open(source);
    std::optional<fs::HeldPlace> sourcePlace;
    if (sourceFolder) {
        Result<fs::HeldPlace> place = PlaceOf(*sourceFolder.Value(), source);
        if (!place) return cannotTell("the source folder has no path here (" + place.Error().Message() + ")");
        sourcePlace = std::move(place.Value());
    }
    const std::optional<MountMeeting> met =
        FindMountMeeting(table.Value(), sourcePlace ? &*sourcePlace : nullptr, &destinationPlace.Value());
    if (!met) return std::nullopt;
    switch (met->What) {
        case MountMeeting::Kind::OneFolder:
            return MeetingRefusalText(met->What, Shown(source, met->SourceFolder),
                                      Shown(destination, met->DestinationFolder));
        case MountMeeting::Kind::DestinationHoldsSource:
            return MeetingRefusalText(met->What, source, Shown(destination, met->DestinationFolder));
        case MountMeeting::Kind::SourceHoldsDestination:
            return MeetingRefusalText(met->What, Shown(source, met->SourceFolder), destination);
        // Leaves the switch for the text that carries the reason in Why, since no pair of folders
        // is known.
        case MountMeeting::Kind::CannotTell:
            break;
    }
    return cannotTell(met->Why);
}

}  // namespace vantro::engine::scan
