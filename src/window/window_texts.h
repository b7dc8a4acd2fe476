#pragma once

#include <QString>

#include <memory>
#include <string>
#include <string_view>

#include "store/program_model.h"
#include "ui/interface_text_targets.h"
#include "ui/language_catalogue.h"
#include "window/layer_names.h"

class QMainWindow;
class QTranslator;

namespace vantro::window {

class ControlPanel;
class WindowMenus;

// The window's language: it reads a language file into the window's catalogue of texts and puts
// them on every menu, control, list column and combo box, with the names a screen reader announces,
// and Qt's own dialogs follow in the same language.
class WindowTexts {
public:
    WindowTexts(QMainWindow& window, LanguageCatalogue& texts, ProgramModel& model, ControlPanel& controls,
                WindowMenus& menus);
    ~WindowTexts();
    WindowTexts(const WindowTexts&) = delete;
    WindowTexts& operator=(const WindowTexts&) = delete;

    [[nodiscard]] QString Text(std::string_view key) const;

    // The default language for an empty name.
    void Select(const std::string& name);
    // The first start speaks the desktop's language when one of the program's languages matches it.
    void FollowDesktop();
    // A missing or empty file leaves every text at its English default.
    void Apply(const std::string& languageFilePath);

    // The captions without counts, as before any analysis.
    void ShowPlainCaptions();
    // The counters' and the status line's names for a screen reader, as they read now.
    void ShowAccessibleCounts();

private:
    void ApplyTarget(const InterfaceTextTarget& target, const QString& text);
    void ApplyAccessibleNames();
    void NameSmallButtons();
    void UseQtTranslations(const std::string& code);

    QMainWindow& window_;
    LanguageCatalogue& texts_;
    ProgramModel& model_;
    ControlPanel& controls_;
    WindowMenus& menus_;
    std::unique_ptr<QTranslator> qtTranslator_;
};

}  // namespace vantro::window
