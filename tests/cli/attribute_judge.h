#pragma once

// An independent judge of a mirror: rsync in dry-run compares two trees by everything Linux keeps
// of an entry and lists what it would change; and the small steps the tests of what the mirror
// keeps are made of (the lines of an analyze, handing a tree to a user, running a tool).

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"

extern char** environ;

namespace vantro::testing {

// Runs a program (a full path) with its arguments and returns its exit status and standard output;
// standard error goes to the test's own.
inline ProcessResult RunProgram(const std::vector<std::string>& arguments) {
    ProcessResult result;
    int output[2];
    if (arguments.empty() || ::pipe2(output, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(output[0], buffer, sizeof buffer)) > 0)
            result.Output.append(buffer, static_cast<std::size_t>(got));
        int status = 0;
        ::waitpid(child, &status, 0);
        result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::close(output[0]);
    return result;
}

inline std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// What rsync may compare: all of it as root; as a user, what a user can set (no owner).
enum class JudgeScope { Everything, WhatAUserCanSet };

// The lines of `rsync --itemize-changes --dry-run` for making destination a mirror of source, by
// permission bits, owner and group, times to the nanosecond, hard links, ACLs and extended
// attributes, with deletions; `excludes` are rsync patterns for what the run left out. A mirror
// gives none. Fails the test when rsync itself fails.
inline std::vector<std::string> RsyncDifferences(const std::string& rsync, const std::string& source,
                                                 const std::string& destination, JudgeScope scope,
                                                 const std::vector<std::string>& excludes = {}) {
    std::vector<std::string> arguments{
        rsync, "-aHAX", "--no-D", "--dry-run", "--itemize-changes", "--delete", "--modify-window=-1"};
    if (scope == JudgeScope::WhatAUserCanSet) arguments.emplace_back("--no-o");
    for (const std::string& pattern : excludes) arguments.push_back("--exclude=" + pattern);
    arguments.push_back(source);
    arguments.push_back(destination);
    const ProcessResult run = RunProgram(arguments);
    EXPECT_EQ(run.ExitStatus, 0) << "rsync failed";
    return NonEmptyLines(run.Output);
}

// The plan lines of an analyze ("+ path", "- path", "~ path"), without a file's size after the tab
// and without a folder's trailing "/".
inline std::vector<std::string> PlanLines(const std::string& output) {
    std::vector<std::string> plan;
    for (std::string line : NonEmptyLines(output)) {
        if (line.size() < 3 || line[1] != ' ' || (line[0] != '+' && line[0] != '-' && line[0] != '~')) continue;
        line = line.substr(0, line.find('\t'));
        if (line.ends_with('/')) line.pop_back();
        plan.push_back(line);
    }
    return plan;
}

// Gives a tree (links themselves, not their targets) to another user and group, keeping every
// permission bit: a chown clears the set-user and set-group bits of files.
inline void GiveTree(const std::string& root, uid_t user, gid_t group) {
    namespace fs = std::filesystem;
    const auto give = [&](const std::string& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return;
        (void)::lchown(path.c_str(), user, group);
        if (!S_ISLNK(info.st_mode)) (void)::chmod(path.c_str(), info.st_mode & 07777);
    };
    give(root);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        give(it->path().string());
}

}  // namespace vantro::testing
