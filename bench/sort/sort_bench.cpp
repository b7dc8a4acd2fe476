// Reads "size<TAB>name" lines, fills a catalogue, sorts it by one column the way a header click
// does and writes the sorted names, so that the whole process can be timed against sort(1).
// Usage: bench_sort name|size input-file
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/folder_catalogue.h"
#include "ui/catalogue_sorting.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s name|size input-file\n", argv[0]);
        return 2;
    }
    const std::string_view by = argv[1];
    std::ifstream input(argv[2], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    vantro::engine::FolderCatalogue catalogue;
    std::string line;
    while (std::getline(input, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        catalogue.AppendRow(std::string_view(line).substr(tab + 1), std::string_view(line).substr(0, tab),
                            "2024-01-01 00:00:00");
    }
    const auto column =
        by == "size" ? vantro::engine::CatalogueColumn::SizeText : vantro::engine::CatalogueColumn::RelativePath;
    vantro::ui::SortCatalogue(catalogue, column, vantro::ui::SortDirection::Ascending,
                              vantro::ui::CompareKindOfColumn(column));
    std::string out;
    for (const vantro::engine::FileEntry& row : catalogue.Rows())
        out.append(row.SizeText()).append("\t").append(row.RelativePath).append("\n");
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
