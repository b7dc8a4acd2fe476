/*
 * Builds the texts and links of an About dialog from fixed constants and the web address the
 * caller passes in. MakeAboutTexts walks kRows in order and calls TranslatorField for each field
 * number, which searches kTranslators. The two tables are tied only by those numbers, so a number
 * changed in one must change in the other.
 */
#include "ui/about_texts.h"

#include <array>

namespace vantro::ui {

namespace {

struct RowSpec {
    std::string_view Label;
    int LabelId;
    int FirstField;
    int SecondField;  // 0: one field only
};

// The dialog's rows in their order; French and Russian have two translator fields.
constexpr std::array<RowSpec, 11> kRows{{
    {"Chinese by:", 1062, 1031, 0},
    {"Swedish by:", 1063, 1033, 0},
    {"Arabic by:", 1064, 1035, 0},
    {"Italian by:", 1065, 1037, 0},
    {"Greek by:", 1066, 1039, 0},
    {"French by:", 1067, 1041, 1092},
    {"Russian by:", 1068, 1043, 1091},
    {"Japanese by:", 1070, 1069, 0},
    {"Hungarian by:", 1093, 1094, 0},
    {"Turkish by:", 1097, 1098, 0},
    {"Polish by:", 1099, 1100, 0},
}};

// The translations that ship with the program, by the field that names their translators.
struct Translator {
    int Field;
    std::string_view Name;
    std::string_view Address;
};
constexpr std::array<Translator, 2> kTranslators{{
    {1037, "Orvane localisation team", "italiano@vantro.example.org"},
    {1041, "Orvane localisation team", "francais@vantro.example.org"},
}};

// A number without an entry in kTranslators still gives a field, with empty text and link: 1031
// keeps its id and its row, but has nothing to open.
AboutField TranslatorField(int id) {
    for (const Translator& translator : kTranslators) {
        if (translator.Field != id) continue;
        return AboutField{id, std::string(translator.Name) + ", " + std::string(translator.Address),
                          "mailto:" + std::string(translator.Address)};
    }
    return AboutField{id, {}, {}};
}

}  // namespace

AboutTexts MakeAboutTexts(std::string_view webAddress) {
    AboutTexts texts;
    texts.ProductName = std::string(kProductName);
    texts.Version = std::string(kAboutVersionText);
    texts.Notice = "Copyright (c) 2019 " + std::string(kMakerName) + ". Free to use, see the licence.";
    texts.Note = "Makes one folder tree an exact mirror of another:\ncompare, review, then copy and delete.";
    texts.Web = AboutField{about::kWebAddress, std::string(webAddress), std::string(webAddress)};
    texts.Contact =
        AboutField{about::kContactAddress, std::string(kContactAddress), "mailto:" + std::string(kContactAddress)};
    for (const RowSpec& spec : kRows) {
        TranslatorRow row{spec.LabelId, std::string(spec.Label), {TranslatorField(spec.FirstField)}};
        // Row 1067 gets two fields this way: 1041 is found in kTranslators, 1092 comes back empty.
        if (spec.SecondField != 0) row.Fields.push_back(TranslatorField(spec.SecondField));
        texts.Translators.push_back(std::move(row));
    }
    return texts;
}

// Multiplying before dividing keeps the fraction of the scale: 100 at 144 dpi gives 14400 / 96 =
// 150, while 144 / 96 in integers would be 1.
int ScaledForScreen(int size, int dpi) {
    return dpi > 96 ? size * dpi / 96 : size;
}

}  // namespace vantro::ui
