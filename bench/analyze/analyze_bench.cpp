// Headless Analyze over two roots: scan both trees, compare with the size and date tests, logging
// on. Prints one line of figures for run.sh: rows, marks, wall times and peak memory.
//   bench_analyze SOURCE DESTINATION STORAGE-FOLDER
//   bench_analyze make-trees BASE FILES FOLDERS
#include <fmt/format.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "bench_trees.h"
#include "engine/folder_catalogue.h"
#include "engine/job_context.h"
#include "engine/plan/comparison_planner.h"
#include "engine/run_host.h"
#include "engine/run_roots.h"
#include "engine/run_state.h"
#include "engine/scan/folder_scan.h"
#include "engine/sync_settings.h"
#include "engine/text_lookup.h"
#include "sync/run_logs.h"

#include "support/bench_clock.h"
#include "support/quiet_host.h"

namespace {

// The kernel keeps this figure as a high-water mark, in kilobytes on Linux, so it never falls when
// memory is freed. A reading covers the whole life of the process up to that call.
long PeakKilobytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "make-trees") {
        const int changed = MakeBenchTrees(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
        if (changed < 0) {
            std::perror("make-trees");
            return 1;
        }
        fmt::print("changed {} files\n", changed);
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE DESTINATION STORAGE-FOLDER | make-trees BASE FILES FOLDERS\n", argv[0]);
        return 2;
    }
    const vantro::engine::Roots roots = vantro::engine::RootsOf(argv[1], argv[2]);

    vantro::engine::SyncSettings settings;
    settings.CheckSize = true;
    settings.CheckDate = true;
    settings.DateMode = 0;
    vantro::engine::FolderCatalogue source;
    vantro::engine::FolderCatalogue destination;
    vantro::engine::RunState state;
    vantro::bench::QuietHost host;
    vantro::engine::EnglishTexts texts;
    vantro::sync::RunLogs logs(argv[3]);
    logs.EnableLog = true;
    logs.ArchiveLog = false;
    logs.CreateLogFolder();
    // Taken once the empty catalogues and the log folder exist. maxrss_kb minus baseline_kb is how
    // far the scan and the check pushed the peak up: 9000 and then 250000 means 241000 KB more.
    const long baseline = PeakKilobytes();

    // The clock starts before the logs are opened, so scan_s includes BeginRunLogs as well as
    // ScanFolders.
    const auto start = std::chrono::steady_clock::now();
    logs.BeginRunLogs(std::time(nullptr));
    state.RunStartTime = std::time(nullptr);
    state.StopFlag = false;
    vantro::engine::JobContext job{settings, source, destination, state, host, texts, logs};
    vantro::engine::plan::PairPlan plan;
    vantro::engine::scan::ScanReport scanned = vantro::engine::scan::ScanFolders(job, roots);
    const double scanSeconds = vantro::bench::SecondsSince(start);
    // The scan report is moved into the check, so scanned must not be read after this call. The
    // figures printed below come from the catalogues instead.
    vantro::engine::plan::CheckFolders(job, roots, std::move(scanned), plan);
    // Flushing before the last clock reading charges the log writing to the run. check_s is wall_s
    // minus scan_s, so the flush lands there: 1.5 s in all with 1.2 s of scan gives a check of 0.3
    // s.
    logs.Flush();
    const double wallSeconds = vantro::bench::SecondsSince(start);
    state.StopFlag = true;

    const std::size_t rows = source.Count() + destination.Count();
    fmt::print(
        "rows={} source_marked={} destination_marked={} wall_s={:.4f} scan_s={:.4f} check_s={:.4f} "
        "baseline_kb={} maxrss_kb={}\n",
        rows, source.CountMarked(), destination.CountMarked(), wallSeconds, scanSeconds, wallSeconds - scanSeconds,
        baseline, PeakKilobytes());
    return 0;
}
