#include "ui/destination_rule.h"

#include "fs/program_paths.h"
#include "ui/layer_names.h"

namespace vantro::ui {

namespace {

// A folder text split at its last name: "/Data/Photos/" gives parent "/Data" and name "Photos";
// "/Photos/" gives an empty parent.
struct FolderParts {
    std::string Parent;
    std::string Name;
};

FolderParts Split(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '/') --end;
    const std::string_view trimmed = text.substr(0, end);
    const std::size_t separator = trimmed.rfind('/');
    if (separator == std::string_view::npos) return {std::string(), std::string(trimmed)};
    return {std::string(trimmed.substr(0, separator)), std::string(trimmed.substr(separator + 1))};
}

// Absolute and not the root: the only texts the rule works on.
bool Eligible(std::string_view text) {
    return !text.empty() && text.front() == '/' && !Split(text).Name.empty();
}

bool SamePlace(const FolderParts& a, const FolderParts& b) {
    return a.Parent == b.Parent && a.Name == b.Name;
}

}  // namespace

std::optional<std::string> FollowedDestinationText(std::string_view previousSource, std::string_view currentSource,
                                                   std::string_view destination) {
    if (!Eligible(previousSource) || !Eligible(currentSource) || !Eligible(destination)) return std::nullopt;
    const FolderParts before = Split(previousSource);
    const FolderParts after = Split(currentSource);
    FolderParts target = Split(destination);

    const bool parentChanged = before.Parent != after.Parent;
    if (parentChanged && after.Parent == before.Parent + "/" + before.Name && !SamePlace(target, before)) {
        // One level down.
        target.Parent += "/" + target.Name;
        target.Name = after.Name;
    } else if (parentChanged && before.Parent == after.Parent + "/" + after.Name && !SamePlace(target, before)) {
        // One level up.
        target = Split(target.Parent);
    } else if (parentChanged && after.Name != target.Name) {
        target.Parent = after.Parent;
    } else if (before.Name != after.Name && after.Parent != target.Parent) {
        target.Name = after.Name;
    }

    // Going up from a folder just below "/" would leave no name: the destination would become the
    // root of the file system, which nobody wants to mirror into.
    if (target.Name.empty()) return std::nullopt;
    std::string composed = target.Parent + "/" + target.Name + "/";
    if (composed == currentSource) return std::nullopt;
    return composed;
}

std::optional<DestinationChange> FollowDestination(std::string_view previousSource, std::string_view currentSource,
                                                   std::string_view destination) {
    std::optional<std::string> text = FollowedDestinationText(previousSource, currentSource, destination);
    if (!text) return std::nullopt;
    const bool exists = FolderExists(*text);
    return DestinationChange{std::move(*text), exists};
}

}  // namespace vantro::ui
