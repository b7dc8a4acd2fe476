#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantro::ui {

// The About dialog's controls, by resource number.
namespace about {
inline constexpr int kDialog = 100;
inline constexpr int kOk = 1;
inline constexpr int kWebAddress = 1027;
inline constexpr int kContactAddress = 1029;
inline constexpr int kVersion = 1045;
inline constexpr int kProductName = 1050;
inline constexpr int kNotice = 1052;
inline constexpr int kNote = 1054;
inline constexpr int kIcon = 1055;
inline constexpr int kPicture = 1061;
}  // namespace about

inline constexpr std::string_view kProductName = "Vantro";
inline constexpr std::string_view kMakerName = "Orvane";
inline constexpr std::string_view kAboutVersionText = "Version 2.000 (11.01.2019)";
inline constexpr std::string_view kContactAddress = "contact@vantro.example.org";
inline constexpr std::string_view kAboutPictureFileName = "Vantro_About.png";

// A read-only field that opens its link on a double click; an empty link opens nothing.
struct AboutField {
    int Id = 0;
    std::string Text;
    std::string Link;
};

// One translator row: its label and one or two fields (language files with two translators).
struct TranslatorRow {
    int LabelId = 0;
    std::string Label;  // "French by:"
    std::vector<AboutField> Fields;
};

struct AboutTexts {
    std::string ProductName;
    std::string Version;
    std::string Notice;
    std::string Note;  // two lines
    AboutField Web;
    AboutField Contact;
    std::vector<TranslatorRow> Translators;
};

// The About dialog's texts for the maker's web address (MakerWebAddress() in the program): the
// address fields link to the site and to a mail to the contact address; the translator rows follow
// the dialog's row order, filled for the languages that ship with the program.
[[nodiscard]] AboutTexts MakeAboutTexts(std::string_view webAddress);

// A picture width or height given for 96 pixels per inch, for a screen of `dpi`; never smaller.
[[nodiscard]] int ScaledForScreen(int size, int dpi);

}  // namespace vantro::ui
