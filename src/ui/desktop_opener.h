#pragma once

#include <string>

namespace vantro::ui {

// Hands a file or folder to the desktop's default application (the window implements it with
// QDesktopServices; tests record the paths). Nothing is reported to the user either way.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // False when the desktop could not take the request.
    virtual bool Open(const std::string& path) = 0;
};

}  // namespace vantro::ui
