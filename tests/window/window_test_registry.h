#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace vantro::testing {

using WindowTestFactory = std::function<std::unique_ptr<QObject>()>;

// Each test file registers its Qt Test class under the file's name; ctest runs one class per process.
bool RegisterWindowTest(const char* name, WindowTestFactory factory);

}  // namespace vantro::testing

#define VANTRO_WINDOW_TEST(TestClass, name)                                                \
    namespace {                                                                            \
    const bool registeredWindowTest = ::vantro::testing::RegisterWindowTest(               \
        name, []() -> std::unique_ptr<QObject> { return std::make_unique<TestClass>(); }); \
    }
