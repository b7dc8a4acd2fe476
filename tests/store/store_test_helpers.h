#pragma once

#include <unistd.h>

#include <cctype>
#include <climits>
#include <initializer_list>
#include <string>
#include <string_view>

#include "store/font_settings.h"
#include "support/layer_names.h"
#include "support/param_name.h"

namespace vantro::testing {

// Joins lines with CR LF after each one, as every document of the program ends its lines.
inline std::string CrLfLines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) text.append(line).append("\r\n");
    return text;
}

// A document with lines added at its end, before "</InitFile>": the keys a newer version writes
// after the ones a worked example shows.
inline std::string WithLinesAtTheEnd(std::string document, std::initializer_list<std::string_view> lines) {
    constexpr std::string_view kClosing = "</InitFile>\r\n";
    const std::size_t closing = document.rfind(kClosing);
    std::string added;
    for (std::string_view line : lines) added.append(line).append("\r\n");
    document.insert(closing == std::string::npos ? document.size() : closing, added);
    return document;
}

// Makes `folder` the current directory for the life of the object.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& folder) {
        char buffer[PATH_MAX];
        if (::getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
        if (::chdir(folder.c_str()) != 0) previous_.clear();
    }
    ~CurrentDirectory() {
        if (!previous_.empty()) (void)::chdir(previous_.c_str());
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::string previous_;
};

// A window with a font of its own; records what was set on it.
class FakeFontWindow : public FontTarget {
public:
    explicit FakeFontWindow(FontDescription font) : font_(std::move(font)) {}
    [[nodiscard]] FontDescription CurrentFont() const override { return font_; }
    void SetFontEverywhere(const FontDescription& font) override {
        font_ = font;
        ++setCount_;
    }
    [[nodiscard]] int SetCount() const { return setCount_; }

private:
    FontDescription font_;
    int setCount_ = 0;
};

// The fonts of the worked examples: a system message font "Segoe UI" and a template font of height -11.
inline FontDescription ExampleSystemFont() {
    return FontDescription{"Segoe UI", 1, -11, 0};
}
inline FontDescription ExampleTemplateFont() {
    return FontDescription{"MS Shell Dlg", 0, -11, 34};
}

}  // namespace vantro::testing
