#include "cli/root_overlap.h"

#include <fmt/format.h>

#include <cstdlib>
#include <memory>

#include "cli/terminal_text.h"

namespace vantro::cli {

namespace {

std::optional<std::string> RealRoot(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    std::string root(resolved.get());
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}

}  // namespace

std::optional<std::string> RootOverlap(const std::string& sourceRoot, const std::string& destinationRoot) {
    const auto source = RealRoot(sourceRoot);
    const auto destination = RealRoot(destinationRoot);
    if (!source || !destination) return std::nullopt;
    if (*source == *destination)
        return fmt::format("'{}' and '{}' are the same folder", PrintableText(sourceRoot),
                           PrintableText(destinationRoot));
    if (destination->starts_with(*source))
        return fmt::format("the destination '{}' lies inside the source '{}'", PrintableText(destinationRoot),
                           PrintableText(sourceRoot));
    if (source->starts_with(*destination))
        return fmt::format("the source '{}' lies inside the destination '{}', which a mirror would empty",
                           PrintableText(sourceRoot), PrintableText(destinationRoot));
    return std::nullopt;
}

}  // namespace vantro::cli
