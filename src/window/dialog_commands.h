#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "store/program_model.h"
#include "ui/language_catalogue.h"
#include "window/dialogs/dialog_seams.h"
#include "window/dialogs/widget_font_target.h"
#include "window/layer_names.h"
#include "window/window_seams.h"

class QWidget;

namespace vantro::window {

// What the dialogs of the View and "?" menus ask of the window they serve.
class DialogWindow {
public:
    // The owner of the dialogs.
    [[nodiscard]] virtual QWidget* DialogOwner() = 0;
    // The texts of a language file on every control.
    virtual void ApplyTexts(const std::string& languageFilePath) = 0;
    // A dialog changed the interface font or the language: the window draws itself again.
    virtual void Redraw() = 0;

protected:
    ~DialogWindow() = default;
};

// The View menu's Options and Language dialogs, the "?" menu's documents, web pages and About box,
// and the interface font they share: the font of `fontOwner` and everything on it.
class DialogCommands {
public:
    DialogCommands(DialogWindow& window, QWidget& fontOwner, ProgramModel& model, const LanguageCatalogue& texts,
                   const WindowSeams& seams);

    // The web pages, mail links and font chooser of the dialogs (tests put recorders there).
    void SetSeams(DialogSeams seams);
    // The settings read later apply the stored font through this owner to every control.
    void PrepareInterfaceFont();

    void OpenOptions();
    void OpenLanguage();
    void OpenHelp();
    void OpenLicense();
    void OpenReadMe();
    void OpenUpdatePage();
    void OpenAbout();

private:
    void OpenPath(const std::string& path) const;

    DialogWindow& window_;
    WidgetFontTarget fontTarget_;
    ProgramModel& model_;
    const LanguageCatalogue& texts_;
    const WindowSeams& seams_;
    DialogSeams dialogSeams_ = DesktopDialogSeams();
};

}  // namespace vantro::window
