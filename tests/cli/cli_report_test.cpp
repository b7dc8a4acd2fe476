// What vantro-cli tells of a run: warnings kept apart from errors, --json's summary and the
// entries a run did not do, and the texts of a source that cannot be mirrored.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_process.h"
#include "cli_tree_safety.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::vector<Json> JsonLines(const std::string& output) {
    std::vector<Json> objects;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        objects.push_back(Json::parse(output.substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return objects;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool MakeSocket(const std::string& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket < 0 || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return bound;
}

class CliReport : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;

    [[nodiscard]] std::string ErrorLog() const {
        return ReadWholeFile(home_.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/VantroErrorLog.txt");
    }
};

// An entry no mirror holds is a warning: kept in the error log, out of a quiet run's output, a
// {"warning"} in --json, and the run ends done.
TEST_F(CliReport, AnEntryNoMirrorHoldsIsAWarningNotAnError) {
    const struct {
        const char* Name;
        const char* Said;
        std::function<bool(const std::string&)> Make;
    } cases[] = {
        {"pipe", "a named pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"agent.sock", "a socket", MakeSocket},
        {"null", "a character device",
         [](const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
    };
    source_.WriteFile("a.txt", "a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = source_ / c.Name;
        if (!c.Make(path)) {
            // Only a device needs privileges; the other kinds must always be made.
            EXPECT_EQ(std::string(c.Name), "null") << std::strerror(errno);
            continue;
        }
        const ProcessResult quiet = RunCli({"sync", source_.Path(), destination_.Path(), "-q"});
        EXPECT_EQ(quiet.ExitStatus, 0) << quiet.Errors;
        EXPECT_EQ(quiet.Output, "");
        EXPECT_EQ(quiet.Errors, "");
        EXPECT_TRUE(Contains(ErrorLog(), path + " - skipped: " + c.Said)) << ErrorLog();

        const ProcessResult shown = RunCli({"sync", source_.Path(), destination_.Path()});
        EXPECT_TRUE(Contains(shown.Errors, path + " - skipped: " + c.Said)) << shown.Errors;

        const ProcessResult json = RunCli({"sync", source_.Path(), destination_.Path(), "--json", "-q"});
        EXPECT_EQ(json.ExitStatus, 0) << json.Errors;
        EXPECT_EQ(json.Errors, "");
        const std::vector<Json> objects = JsonLines(json.Output);
        ASSERT_EQ(objects.size(), 2u) << json.Output;
        EXPECT_TRUE(Contains(objects.front()["warning"].get<std::string>(), c.Said)) << json.Output;
        EXPECT_EQ(objects.front()["path"], c.Name);
        EXPECT_EQ(objects.front()["side"], "source");
        EXPECT_EQ(objects.back()["summary"]["failed"], 0);
        EXPECT_EQ(objects.back()["summary"]["status"], "done");
        ASSERT_EQ(::unlink(path.c_str()), 0);
        EXPECT_FALSE(fs::exists(destination_ / c.Name));
    }
}

// A dry run plans as an analyze does and changes nothing, whichever way it is spelled.
TEST_F(CliReport, ADryRunChangesNothing) {
    source_.WriteFile("new.txt", "n");
    destination_.WriteFile("extra.txt", "x");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-n"}, {"--dry-run"}, {"-ny"}, {"-qn"}}) {
        SCOPED_TRACE(options.front());
        std::vector<std::string> arguments{"sync", source_.Path(), destination_.Path()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProcessResult run = RunCli(arguments);
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        EXPECT_TRUE(Contains(run.Output, "+ new.txt") && Contains(run.Output, "- extra.txt")) << run.Output;
        EXPECT_FALSE(fs::exists(destination_ / "new.txt"));
        EXPECT_TRUE(fs::exists(destination_ / "extra.txt"));
    }
}

}  // namespace
}  // namespace vantro::testing
