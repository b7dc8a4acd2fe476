// Times the scan step over two roots with the activity log on, as an Analyze does before comparing.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/scan/folder_scan.h"
#include "sync/run_logs.h"

#include "support/quiet_host.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE/ DESTINATION/ STORAGE/\n", argv[0]);
        return 2;
    }
    vantro::engine::SyncSettings settings;
    vantro::engine::FolderCatalogue source;
    vantro::engine::FolderCatalogue destination;
    vantro::engine::RunState state;
    state.StopFlag = false;
    vantro::bench::QuietHost host;
    vantro::engine::EnglishTexts texts;
    vantro::sync::RunLogs logs(argv[3]);
    // The log folder is made before the logs are begun in it, and both steps stay outside the
    // timed part.
    logs.CreateLogFolder();
    logs.BeginRunLogs(std::time(nullptr));
    vantro::engine::JobContext job{settings, source, destination, state, host, texts, logs};

    const auto start = std::chrono::steady_clock::now();
    // The report is dropped, since the row counts printed below come from the two catalogues that
    // the job was given.
    static_cast<void>(vantro::engine::scan::ScanFolders(job, vantro::engine::RootsOf(argv[1], argv[2])));
    // Flushed before the clock is read, so that the cost of writing the activity log is part of
    // the scan time.
    logs.Flush();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.3f %zu %zu\n", elapsed.count(), source.Count(), destination.Count());
    return 0;
}
