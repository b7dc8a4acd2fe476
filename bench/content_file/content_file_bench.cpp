// A million-row catalogue saved to a content file and loaded back into the other side, against
// dd writing and syncing the same bytes and cat reading them.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/folder_catalogue.h"
#include "store/content_file.h"

#include "support/bench_clock.h"

using vantro::bench::Clock;
using vantro::bench::SecondsSince;
using vantro::bench::TimeCommand;

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
    std::string folder = "/tmp/vantro-content-bench-XXXXXX";
    // mkdtemp writes the unique name over the X's inside the string itself, so the paths below
    // must be built after this call.
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    const std::string path = folder + "/catalogue.vtrc";

    std::vector<vantro::engine::FileEntry> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back(
            vantro::engine::FileEntry::FromTexts(fmt::format("photos/{}/holiday/IMG_{:07}.jpg", 2000 + i % 24, i),
                                                 fmt::format("{}", static_cast<int>(i * 7919)), "2023-07-01 12:00:00"));
    vantro::engine::FolderCatalogue source;
    // rows is not moved away here, because its last entry is compared with the loaded one at the
    // end.
    source.Assign(rows);

    Clock::time_point start = Clock::now();
    const vantro::store::ContentSave saved = vantro::store::SaveContent(source, path);
    const double save = SecondsSince(start);
    // dd copies the file that SaveContent has just written, so it must run second. conv=fsync
    // makes its time include the sync to disk.
    const double dd = TimeCommand(fmt::format("dd if={0} of={0}.copy bs=1M conv=fsync status=none", path));

    vantro::engine::FolderCatalogue destination;
    start = Clock::now();
    const bool loaded = vantro::store::LoadContent(destination, path);
    const double load = SecondsSince(start);
    const double cat = TimeCommand(fmt::format("cat {} > /dev/null", path));

    // The count is compared first, so the last row is fetched only from a catalogue that holds as
    // many rows as were saved. Of the rows themselves only the last path is checked.
    const bool same =
        destination.Count() == count && destination.GetRow(count - 1).RelativePath == rows.back().RelativePath;
    fmt::print("{} rows, {:.1f} MB, saved {}, loaded {}, rows match {}\n", count,
               static_cast<double>(std::filesystem::file_size(path)) / 1e6, saved == vantro::store::ContentSave::Saved,
               loaded, same);
    // The program's time is divided by the tool's, so a ratio above 1 means the program is slower:
    // 0.6 s against 0.2 s prints 3.0.
    fmt::print("SaveContent {:7.3f} s   dd conv=fsync {:7.3f} s   ratio {:5.1f}\n", save, dd, save / dd);
    fmt::print("LoadContent {:7.3f} s   cat           {:7.3f} s   ratio {:5.1f}\n", load, cat, load / cat);

    // Takes the copy made by dd away along with the catalogue.
    std::filesystem::remove_all(folder);
    return saved == vantro::store::ContentSave::Saved && loaded && same ? 0 : 1;
}
