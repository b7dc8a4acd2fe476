#include "store/numbered_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace vantro::store {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The number of a tag "<{marker}{prefix}{digits}>" starting at `at`, written as "%i" writes it (no
// sign, no leading zero), when it is below `limit`.
std::optional<std::size_t> TagNumber(std::string_view body, std::size_t digitsAt, std::size_t limit,
                                     std::size_t& tagEnd) {
    std::size_t at = digitsAt;
    std::size_t number = 0;
    while (at < body.size() && body[at] >= '0' && body[at] <= '9') {
        number = number * 10 + static_cast<std::size_t>(body[at] - '0');
        if (number >= limit) return std::nullopt;
        ++at;
    }
    const std::size_t digits = at - digitsAt;
    if (digits == 0 || (digits > 1 && body[digitsAt] == '0')) return std::nullopt;
    if (at >= body.size() || body[at] != '>') return std::nullopt;
    tagEnd = at + 1;
    return number;
}

// Every position of "<{marker}{prefix}{n}>" for each n below limit, in body order.
template <typename Visit>
void ForEachTag(std::string_view body, std::string_view start, std::size_t limit, Visit&& visit) {
    for (std::size_t at = body.find(start); at != kNone; at = body.find(start, at + 1)) {
        std::size_t tagEnd = 0;
        if (const std::optional<std::size_t> number = TagNumber(body, at + start.size(), limit, tagEnd))
            visit(*number, at, tagEnd);
    }
}

}  // namespace

std::vector<std::string> ReadNumberedItems(std::string_view body, std::string_view prefix, std::size_t limit) {
    // First opening tag of each number, and all closing tags of each number in body order.
    std::vector<std::size_t> valueStart(limit, kNone);
    ForEachTag(body, fmt::format("<{}", prefix), limit, [&](std::size_t number, std::size_t, std::size_t tagEnd) {
        if (valueStart[number] == kNone) valueStart[number] = tagEnd;
    });
    std::vector<std::vector<std::size_t>> closings(limit);
    ForEachTag(body, fmt::format("</{}", prefix), limit, [&](std::size_t number, std::size_t at, std::size_t) {
        if (valueStart[number] != kNone) closings[number].push_back(at);
    });

    std::vector<std::string> items;
    for (std::size_t number = 0; number < limit && valueStart[number] != kNone; ++number) {
        const std::vector<std::size_t>& ends = closings[number];
        const auto end = std::lower_bound(ends.begin(), ends.end(), valueStart[number]);
        if (end == ends.end() || *end == valueStart[number]) break;
        items.emplace_back(body.substr(valueStart[number], *end - valueStart[number]));
    }
    return items;
}

std::vector<std::string> ReadNumberedItemsByKey(ProfileStore& store, std::string_view prefix, std::size_t limit) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < limit; ++i) {
        std::string item = store.GetString(fmt::format("{}{}", prefix, i), "");
        if (item.empty()) break;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace vantro::store
