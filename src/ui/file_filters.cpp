/*
 * Splits a filter text into description and pattern pairs and turns them into a file dialog's name
 * filters. FileDialogNameFilters parses both the English default and the looked-up text, compares
 * their patterns, and formats the chosen list through NameFilter.
 */
#include "ui/file_filters.h"

namespace vantro::ui {

namespace {

std::string NameFilter(const FileFilter& filter) {
    std::string patterns = filter.Pattern;
    for (char& c : patterns)
        if (c == ';') c = ' ';
    const std::string ending = "(" + patterns + ")";
    const std::string_view description = filter.Description;
    // The ending is compared with spaces already in place of ";", so a description ending in
    // "(*.a;*.b)" does not match and still gets " (*.a *.b)" appended.
    if (description.size() >= ending.size() && description.substr(description.size() - ending.size()) == ending)
        return filter.Description;
    return filter.Description + " " + ending;
}

}  // namespace

std::vector<FileFilter> ParseFileFilters(std::string_view text) {
    // The first "||" ends the list, so an empty part in the middle also cuts off the pairs after
    // it.
    const std::size_t end = text.find("||");
    if (end != std::string_view::npos) text = text.substr(0, end);
    std::vector<FileFilter> filters;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // With "<=", a text ending in "|" still yields its empty last part.
    while (start <= text.size()) {
        const std::size_t bar = text.find('|', start);
        const std::size_t partEnd = bar == std::string_view::npos ? text.size() : bar;
        parts.push_back(text.substr(start, partEnd - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    // A last part without a partner is skipped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty() && !parts[i + 1].empty())
            filters.push_back({std::string(parts[i]), std::string(parts[i + 1])});
    return filters;
}

std::vector<std::string> FileDialogNameFilters(const TextLookup& texts, std::string_view key) {
    const std::vector<FileFilter> english = ParseFileFilters(EnglishDefault(key));
    std::vector<FileFilter> filters = ParseFileFilters(texts.Text(key));
    // A translation names the types in its words; which files they show is not its to change.
    bool samePatterns = filters.size() == english.size();
    for (std::size_t i = 0; samePatterns && i < filters.size(); ++i)
        samePatterns = filters[i].Pattern == english[i].Pattern;
    // One differing pattern replaces the whole list, descriptions included.
    if (!samePatterns) filters = english;
    std::vector<std::string> names;
    names.reserve(filters.size());
    for (const FileFilter& filter : filters) names.push_back(NameFilter(filter));
    return names;
}

}  // namespace vantro::ui
