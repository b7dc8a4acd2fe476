#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantro::testing {

// A fresh folder under the system temporary folder, removed with everything in it on destruction.
// Its Path() ends with "/", like the roots of a job.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }
    // Path() + relative; creates nothing.
    [[nodiscard]] std::string operator/(std::string_view relative) const { return path_ + std::string(relative); }

    // Writes a file (creating its parent folders) and returns its full path.
    std::string WriteFile(std::string_view relative, std::string_view content) const;
    // Creates a folder chain and returns its full path with a trailing "/".
    std::string MakeFolder(std::string_view relative) const;

private:
    std::string path_;
};

// Points HOME and the XDG folders into a temporary folder for the life of the object, so nothing a
// test does can reach the real home folder or trash; restores the previous values afterwards.
class IsolatedHome {
public:
    IsolatedHome();
    ~IsolatedHome();
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

    [[nodiscard]] const TempFolder& Folder() const { return folder_; }
    [[nodiscard]] std::string Home() const { return folder_ / "home"; }
    // Sets one more variable of the environment for as long as the home lives (a desktop's LANG).
    void SetVariable(const char* name, const std::string& value);

private:
    struct SavedVariable {
        std::string Name;
        bool WasSet = false;
        std::string Value;
    };
    TempFolder folder_;
    std::vector<SavedVariable> saved_;
};

[[nodiscard]] std::string ReadWholeFile(const std::string& path);

}  // namespace vantro::testing
