// Runs the window's Qt Test classes: the one named by the first argument (the rest goes to QTest),
// or all of them. Every class runs in a temporary home, so nothing reaches the real one.
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

std::map<std::string, WindowTestFactory>& Registry() {
    static std::map<std::string, WindowTestFactory> registry;
    return registry;
}

}  // namespace

bool RegisterWindowTest(const char* name, WindowTestFactory factory) {
    Registry().emplace(name, std::move(factory));
    return true;
}

}  // namespace vantro::testing

int main(int argc, char** argv) {
    // Before QApplication, which reads XDG_RUNTIME_DIR.
    vantro::testing::IsolatedHome home;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    std::vector<std::string> wanted;
    std::vector<char*> qtestArguments{argv[0]};
    if (argc > 1 && argv[1][0] != '-') {
        wanted.emplace_back(argv[1]);
        for (int index = 2; index < argc; ++index) qtestArguments.push_back(argv[index]);
    } else {
        for (int index = 1; index < argc; ++index) qtestArguments.push_back(argv[index]);
    }
    int failures = 0;
    for (const auto& [name, factory] : vantro::testing::Registry()) {
        if (!wanted.empty() && name != wanted.front()) continue;
        const std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), static_cast<int>(qtestArguments.size()), qtestArguments.data());
    }
    if (!wanted.empty() && vantro::testing::Registry().count(wanted.front()) == 0) {
        std::fprintf(stderr, "no window test named %s\n", wanted.front().c_str());
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
