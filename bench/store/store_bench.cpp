// Times the key/value document on a content-sized list against plain file tools on the same bytes:
// a Save against dd writing and syncing the file, a Load against cat reading it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "store/profile_store.h"

#include "support/bench_clock.h"

using vantro::bench::Clock;
using vantro::bench::SecondsSince;
using vantro::bench::TimeCommand;

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    std::string folder = "/tmp/vantro-store-bench-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    const std::string path = folder + "/content.vtrc";

    vantro::store::ProfileStore writer(vantro::store::ProfileMode::Wrapped);
    Clock::time_point start = Clock::now();
    // Every row goes in under the same key, which makes the document a list of count entries
    // rather than one value that is replaced.
    for (int index = 0; index < count; ++index)
        writer.SetString("Row", fmt::format("photos/2023/holiday/IMG_{:07}.jpg|4194304|2023-07-01 12:00:00", index));
    const double append = SecondsSince(start);

    start = Clock::now();
    const bool saved = writer.Save(path);
    const double save = SecondsSince(start);
    // dd needs the file that Save has just written, so the order matters. Its time includes the
    // sync to disk.
    const double dd = TimeCommand(fmt::format("dd if={0} of={0}.copy bs=1M conv=fsync status=none", path));

    vantro::store::ProfileStore reader(vantro::store::ProfileMode::Wrapped);
    start = Clock::now();
    const bool loaded = reader.Load(path);
    const double load = SecondsSince(start);
    const double cat = TimeCommand(fmt::format("cat {} > /dev/null", path));

    start = Clock::now();
    int rows = 0;
    // GetString starts at the first row and GetNext steps on from there, with an empty string as
    // the end mark. No row written above is empty, so none can end the loop early.
    for (std::string row = reader.GetString("Row", ""); !row.empty(); row = reader.GetNext("Row")) ++rows;
    const double list = SecondsSince(start);

    const double megabytes = static_cast<double>(writer.Body().size()) / 1e6;
    fmt::print("{} rows, {:.1f} MB, saved {}, loaded {}, read back {} rows\n", count, megabytes, saved, loaded, rows);
    fmt::print("append     {:8.3f} s  ({:.0f} rows/s)\n", append, count / append);
    // Here the tool's time is divided by the program's, so above 1 means the program is faster: dd
    // at 0.4 s against a save of 0.2 s prints 2.00.
    fmt::print("save       {:8.3f} s  dd+fsync {:8.3f} s  ratio {:.2f}\n", save, dd, dd / save);
    fmt::print("load       {:8.3f} s  cat      {:8.3f} s  ratio {:.2f}\n", load, cat, cat / load);
    fmt::print("list read  {:8.3f} s  ({:.0f} MB/s)\n", list, megabytes / list);
    static_cast<void>(TimeCommand(fmt::format("rm -rf {}", folder)));
    // Succeeds only if the list read back has as many rows as were appended, so a fast run that
    // lost rows still fails.
    return saved && loaded && rows == count ? 0 : 1;
}
