/*
 * Builds the main window and connects its controls to their handlers. The constructor creates the
 * catalogue models first, because the views built in BuildControls are given them, and calls
 * ConnectControls last, because it uses the widgets made before. Widgets and actions carry their
 * resource number as object name, and Command finds an action through it. The destructor stops a
 * worker that is still running and keeps processing events until it has ended.
 */
#include "ui/window/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/window/catalogue_model.h"
#include "ui/window/catalogue_view.h"

namespace vantro::window {

namespace {

constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 460;
// The gap between the two halves of the window, and the margin around the panel.
constexpr int kColumnGap = 10;
constexpr int kMargin = 7;

// Returns the pointer with its own type, so a control can be created, numbered and stored in one
// expression.
template <typename Widget>
Widget* Named(Widget* widget, ControlId id) {
    widget->setObjectName(IdName(id));
    return widget;
}

QPushButton* SmallButton(const QString& text, ControlId id, QWidget* parent) {
    auto* button = Named(new QPushButton(text, parent), id);
    // The size follows the font: a height of 16 gives a button 24 high and 28 wide.
    const int side = button->fontMetrics().height() + 8;
    button->setFixedSize(side + 4, side);
    button->setAutoDefault(false);
    return button;
}

QComboBox* FolderCombo(ControlId id, QWidget* parent) {
    auto* combo = Named(new QComboBox(parent), id);
    combo->setEditable(true);
    // The history keeps its most-recent-first order; the window inserts entries itself.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The width follows the minimum of ten characters set below and not the entries, so a long
    // path in the history cannot widen the window.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

QListWidget* FolderList(ControlId id, QWidget* parent) {
    auto* list = Named(new QListWidget(parent), id);
    // Several rows can be selected at once, so the remove button has to deal with a set of rows.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // These triggers work only on items flagged as editable, which a QListWidgetItem is not by
    // default; the flag has to be set where items are added.
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    const int rowHeight = list->fontMetrics().height() + 4;
    // Room for three rows: with a font height of 16 a row is 20, and a frame width of 1 gives 20 *
    // 3 + 2 + 2 = 64.
    list->setFixedHeight(rowHeight * 3 + 2 * list->frameWidth() + 2);
    return list;
}

QCheckBox* OptionBox(ControlId id, QWidget* parent) {
    return Named(new QCheckBox(parent), id);
}

// A hidden widget normally gives its space to its neighbours. Keeping the space stops the layout
// from jumping when the widget is shown or hidden. sizePolicy() returns a copy, so the changed
// policy must be set again.
void KeepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

// host_ receives the window before its controls exist; the widget pointers are filled only by
// BuildControls.
MainWindow::MainWindow(WindowStart start, QWidget* parent)
    : QMainWindow(parent), start_(std::move(start)), host_(*this) {
    setObjectName(QStringLiteral("102"));
    setWindowTitle(QStringLiteral("Vantro"));
    setAcceptDrops(true);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(900, 640);
    // The window is the models' parent and deletes them; a view does not take ownership of the
    // model it is given.
    sourceModel_ = new CatalogueModel(sourceCatalogue_, this);
    destinationModel_ = new CatalogueModel(destinationCatalogue_, this);
    BuildControls();
    BuildMenus();
    ConnectControls();
    // During a run the catalogues change on the worker's thread; the lists look a few times a second.
    catalogueTimer_.setInterval(150);
    // The timer is only prepared here and not started. At 150 ms it would fire between six and
    // seven times a second.
    connect(&catalogueTimer_, &QTimer::timeout, this, &MainWindow::RefreshCatalogues);
}

// The panel's grid uses row 0 for the captions, 1 for the folder boxes, 2 for the folder lists, 3
// for the catalogues, 4 to 7 for the options, 8 for the progress bar and 9 for the status line.
// The job buttons lie below the panel in a layout of their own. A row inserted in between means
// renumbering those after it.
void MainWindow::BuildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The white panel behind everything but the button row.
    auto* panel = Named(new QFrame(central), ControlId::BackgroundPanel);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // A child widget does not paint its own background by default; without this the white set
    // below would not be filled in.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    // The panel has the only stretch in this layout, so extra height goes to it and the button row
    // keeps its own.
    outer->addWidget(panel, 1);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(kMargin, kMargin, kMargin, 5);
    grid->setHorizontalSpacing(kColumnGap);
    grid->setVerticalSpacing(5);
    // Equal stretch keeps both halves the same width, provided no control demands more; that is
    // why several texts below are left out of the width calculation.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // Builds one half of the window. Both sides run through the same code and differ only where
    // `source` is tested, so a change here affects both.
    const auto buildSide = [&](Side side, int column) {
        const bool source = side == Side::Source;
        auto* caption = Named(new QLabel(panel), source ? ControlId::SourceCaption : ControlId::DestinationCaption);
        caption->setMinimumWidth(40);
        // Ignored leaves the text's length out of the width, so a long caption is cut instead of
        // widening its half; the minimum of 40 keeps some of it visible.
        caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* counter = Named(new QLabel(panel), source ? ControlId::SourceCounter : ControlId::DestinationCounter);
        // Measured on a sample with a sign and six digits, so the counter keeps its width while
        // shorter values change.
        counter->setMinimumWidth(counter->fontMetrics().horizontalAdvance(QStringLiteral("= +000000 =")));
        counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* browse = Named(new QPushButton(QStringLiteral("..."), panel),
                             source ? ControlId::BrowseSource : ControlId::BrowseDestination);
        browse->setAutoDefault(false);
        // Measured with one dot more than the button shows, plus 16 pixels for its edges.
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        auto* header = new QHBoxLayout;
        header->setSpacing(5);
        header->addWidget(caption, 1);
        header->addWidget(counter);
        header->addWidget(browse);

        auto* combo = FolderCombo(source ? ControlId::SourceFolder : ControlId::DestinationFolder, panel);
        auto* clearHistory = SmallButton(
            QStringLiteral("X"), source ? ControlId::ClearSourceHistory : ControlId::ClearDestinationHistory, panel);
        auto* comboRow = new QHBoxLayout;
        comboRow->setSpacing(5);
        comboRow->addWidget(combo, 1);
        comboRow->addWidget(clearHistory);

        auto* list = FolderList(source ? ControlId::SourceFolderList : ControlId::DestinationFolderList, panel);
        auto* add = SmallButton(QStringLiteral("+"),
                                source ? ControlId::AddSourceFolder : ControlId::AddDestinationFolder, panel);
        auto* remove = SmallButton(
            QStringLiteral("-"), source ? ControlId::RemoveSourceFolders : ControlId::RemoveDestinationFolders, panel);
        auto* clearList = SmallButton(QStringLiteral("X"),
                                      source ? ControlId::ClearSourceList : ControlId::ClearDestinationList, panel);
        auto* listButtons = new QVBoxLayout;
        listButtons->setSpacing(1);
        listButtons->addWidget(add);
        listButtons->addWidget(remove);
        listButtons->addWidget(clearList);
        // The stretch takes the spare height, which keeps the three buttons together at the top of
        // the list.
        listButtons->addStretch(1);
        auto* listRow = new QHBoxLayout;
        listRow->setSpacing(5);
        listRow->addWidget(list, 1);
        listRow->addLayout(listButtons);

        auto* view =
            Named(new CatalogueView(panel), source ? ControlId::SourceCatalogue : ControlId::DestinationCatalogue);
        view->setModel(source ? sourceModel_ : destinationModel_);
        view->setMinimumHeight(60);

        grid->addLayout(header, 0, column);
        grid->addLayout(comboRow, 1, column);
        grid->addLayout(listRow, 2, column);
        grid->addWidget(view, 3, column);

        // The rest of the class reaches the controls through these members, so a control added
        // above needs an assignment in both branches.
        if (source) {
            sourceCaption_ = caption;
            sourceCounter_ = counter;
            browseSource_ = browse;
            sourceFolder_ = combo;
            clearSourceHistory_ = clearHistory;
            sourceList_ = list;
            addSourceFolder_ = add;
            removeSourceFolders_ = remove;
            clearSourceList_ = clearList;
            sourceView_ = view;
        } else {
            destinationCaption_ = caption;
            destinationCounter_ = counter;
            browseDestination_ = browse;
            destinationFolder_ = combo;
            clearDestinationHistory_ = clearHistory;
            destinationList_ = list;
            addDestinationFolder_ = add;
            removeDestinationFolders_ = remove;
            clearDestinationList_ = clearList;
            destinationView_ = view;
        }
    };
    buildSide(Side::Source, 0);
    buildSide(Side::Destination, 1);
    // Only the catalogue row stretches, so a taller window shows more files while the other rows
    // keep their height.
    grid->setRowStretch(3, 1);

    // Four option rows, left and right half.
    addMaster_ = OptionBox(ControlId::AddMaster, panel);
    removeSlave_ = OptionBox(ControlId::RemoveSlave, panel);
    checkSize_ = OptionBox(ControlId::CheckSize, panel);
    emptyFolders_ = OptionBox(ControlId::EmptyFolders, panel);
    checkDate_ = OptionBox(ControlId::CheckDate, panel);
    dateMode_ = Named(new QComboBox(panel), ControlId::DateMode);
    // As wide as the longest entry of the current language.
    dateMode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    askOperation_ = OptionBox(ControlId::AskOperation, panel);
    checkContent_ = OptionBox(ControlId::CheckContent, panel);
    endActionCaption_ = Named(new QLabel(panel), ControlId::EndActionCaption);
    endAction_ = Named(new QComboBox(panel), ControlId::EndAction);
    endAction_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QCheckBox* box :
         {addMaster_, removeSlave_, checkSize_, emptyFolders_, checkDate_, askOperation_, checkContent_}) {
        // As with the captions, the text does not count towards the width: a long label in some
        // language cannot push the halves apart, and 60 pixels remain as the least.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        box->setMinimumWidth(60);
    }
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(5);
    dateRow->addWidget(checkDate_, 1);
    dateRow->addWidget(dateMode_);
    auto* endRow = new QHBoxLayout;
    endRow->setSpacing(5);
    // The caption takes what the combo box leaves, since the box is as wide as its entries need.
    endRow->addWidget(endActionCaption_, 1);
    endRow->addWidget(endAction_);
    endActionCaption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    endActionCaption_->setMinimumWidth(60);
    grid->addWidget(addMaster_, 4, 0);
    grid->addWidget(removeSlave_, 4, 1);
    grid->addWidget(checkSize_, 5, 0);
    grid->addWidget(emptyFolders_, 5, 1);
    grid->addLayout(dateRow, 6, 0);
    grid->addWidget(askOperation_, 6, 1);
    grid->addWidget(checkContent_, 7, 0);
    grid->addLayout(endRow, 7, 1);

    progress_ = Named(new QProgressBar(panel), ControlId::Progress);
    progress_->setTextVisible(false);
    // Multiplied before dividing because these are integers: a font height of 17 gives 34 / 3 + 4
    // = 15, whereas 2 / 3 on its own would be 0.
    progress_->setFixedHeight(progress_->fontMetrics().height() * 2 / 3 + 4);
    // A range of 0 to 0 puts the bar into its busy state, moving without showing a share, until
    // another range is set.
    progress_->setRange(0, 0);
    KeepPlaceWhenHidden(progress_);
    progress_->hide();
    // One row high and two columns wide, so the bar runs under both halves; the status line below
    // does the same.
    grid->addWidget(progress_, 8, 0, 1, 2);

    status_ = Named(new QLabel(panel), ControlId::StatusLine);
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setFrameShadow(QFrame::Sunken);
    // A long message or path is cut at the window's edge and cannot force the window wider.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The label would otherwise guess the format, and a file name containing something like "<b>"
    // could be shown as markup.
    status_->setTextFormat(Qt::PlainText);
    // Keeps the line's height while it has no text: a font height of 16 gives at least 22.
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);
    grid->addWidget(status_, 9, 0, 1, 2);

    // The button row, around the middle: Stop at the left edge, the elapsed time at the right.
    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(6, 4, 6, 5);
    buttons->setHorizontalSpacing(kColumnGap);
    // Two equal columns place the seam between Check again and Execute in the middle of the
    // window.
    buttons->setColumnStretch(0, 1);
    buttons->setColumnStretch(1, 1);
    stop_ = Named(new QPushButton(central), ControlId::Stop);
    analyze_ = Named(new QPushButton(central), ControlId::Analyze);
    checkAgain_ = Named(new QPushButton(central), ControlId::CheckAgain);
    execute_ = Named(new QPushButton(central), ControlId::Execute);
    synchronize_ = Named(new QPushButton(central), ControlId::Synchronize);
    elapsed_ = Named(new QLabel(QStringLiteral("00:00:00"), central), ControlId::Elapsed);
    elapsed_->setAlignment(Qt::AlignCenter);
    elapsed_->setFrameShape(QFrame::StyledPanel);
    elapsed_->setFrameShadow(QFrame::Sunken);
    // Measured on the full "00:00:00" plus 14 pixels, so the label does not change width as the
    // digits do.
    elapsed_->setMinimumWidth(elapsed_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 14);
    for (QPushButton* button : {stop_, analyze_, checkAgain_, execute_, synchronize_}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }
    analyze_->setDefault(true);
    // Stop and the elapsed time start hidden but keep their place, so showing them does not shift
    // the four buttons between them.
    KeepPlaceWhenHidden(stop_);
    KeepPlaceWhenHidden(elapsed_);
    stop_->hide();
    elapsed_->hide();
    auto* left = new QHBoxLayout;
    left->setSpacing(kColumnGap);
    left->addWidget(stop_);
    // This stretch, and its mirror image in front of the elapsed time, push the four job buttons
    // against the middle.
    left->addStretch(1);
    left->addWidget(analyze_);
    left->addWidget(checkAgain_);
    auto* right = new QHBoxLayout;
    right->setSpacing(kColumnGap);
    right->addWidget(execute_);
    right->addWidget(synchronize_);
    right->addStretch(1);
    right->addWidget(elapsed_);
    buttons->addLayout(left, 0, 0);
    buttons->addLayout(right, 0, 1);
    outer->addLayout(buttons);

    // The folder lists and their buttons start hidden and, unlike the progress bar, keep no place,
    // so their row closes up and the catalogues gain the height.
    for (QListWidget* list : {sourceList_, destinationList_}) list->hide();
    for (QPushButton* button : {addSourceFolder_, removeSourceFolders_, clearSourceList_, addDestinationFolder_,
                                removeDestinationFolders_, clearDestinationList_})
        button->hide();
}

// Creates an action without text, names it by its number and connects it. The action is returned
// so that the caller can add a shortcut or make it checkable. The handler takes no argument, so
// the checked state that `triggered` carries is dropped and a toggling handler has to read it from
// the action.
QAction* MainWindow::AddCommand(QMenu* menu, CommandId id, void (MainWindow::*handler)()) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(IdName(id));
    connect(action, &QAction::triggered, this, handler);
    return action;
}

QAction* MainWindow::Command(CommandId id) const {
    // The search goes down through the menus, which own the actions, and gives null when no action
    // has this number.
    return findChild<QAction*>(IdName(id));
}

// Menus are kept as members, while actions are not: code that needs one later looks it up with
// Command.
void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    fileMenu_ = bar->addMenu(QStringLiteral("File"));
    AddCommand(fileMenu_, CommandId::OpenTask, &MainWindow::OpenTask)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(fileMenu_, CommandId::SaveTask, &MainWindow::SaveTask)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    AddCommand(fileMenu_, CommandId::SaveTaskAs, &MainWindow::SaveTaskAs);
    recentMenu_ = fileMenu_->addMenu(QStringLiteral("Recent"));
    // Kept as a member because it gives a fixed point: entries inserted before it stand above the
    // two commands that follow.
    recentSeparator_ = recentMenu_->addSeparator();
    AddCommand(recentMenu_, CommandId::ClearRecent, &MainWindow::ClearRecent);
    // Qt flips the check mark before it emits `triggered`, so the handlers of checkable commands
    // already see the new state.
    AddCommand(recentMenu_, CommandId::DeactivateRecent, &MainWindow::ToggleDeactivateRecent)->setCheckable(true);
    fileMenu_->addSeparator();
    AddCommand(fileMenu_, CommandId::ViewLog, &MainWindow::ViewLog)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    AddCommand(fileMenu_, CommandId::ViewErrorLog, &MainWindow::ViewErrorLog)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    AddCommand(fileMenu_, CommandId::ArchiveLog, &MainWindow::ToggleArchiveLog)->setCheckable(true);
    AddCommand(fileMenu_, CommandId::EnableLog, &MainWindow::ToggleEnableLog)->setCheckable(true);
    AddCommand(fileMenu_, CommandId::ClearLog, &MainWindow::ClearLog);
    AddCommand(fileMenu_, CommandId::OpenLogFolder, &MainWindow::OpenLogFolder);
    fileMenu_->addSeparator();
    AddCommand(fileMenu_, CommandId::Quit, &MainWindow::Quit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    sourceContentMenu_ = bar->addMenu(QStringLiteral("Source folder content"));
    // Open and Save use the same letters in three menus and differ only in the modifiers: Ctrl for
    // tasks, Ctrl+Alt for the source and Alt for the destination. Two equal shortcuts in one
    // window would be ambiguous, and Qt would trigger neither action.
    AddCommand(sourceContentMenu_, CommandId::OpenSourceContent, &MainWindow::OpenSourceContent)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    AddCommand(sourceContentMenu_, CommandId::SaveSourceContent, &MainWindow::SaveSourceContent)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    destinationContentMenu_ = bar->addMenu(QStringLiteral("Destination folder content"));
    AddCommand(destinationContentMenu_, CommandId::OpenDestinationContent, &MainWindow::OpenDestinationContent)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    AddCommand(destinationContentMenu_, CommandId::SaveDestinationContent, &MainWindow::SaveDestinationContent)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));

    viewMenu_ = bar->addMenu(QStringLiteral("View"));
    AddCommand(viewMenu_, CommandId::FolderLists, &MainWindow::ToggleFolderLists)->setCheckable(true);
    AddCommand(viewMenu_, CommandId::Options, &MainWindow::OpenOptionsDialog);
    AddCommand(viewMenu_, CommandId::Language, &MainWindow::OpenLanguageDialog);

    helpMenu_ = bar->addMenu(QStringLiteral("?"));
    AddCommand(helpMenu_, CommandId::Help, &MainWindow::OpenHelp)->setShortcut(QKeySequence(Qt::Key_F1));
    AddCommand(helpMenu_, CommandId::License, &MainWindow::OpenLicense);
    AddCommand(helpMenu_, CommandId::ReadMe, &MainWindow::OpenReadMe);
    AddCommand(helpMenu_, CommandId::CheckForUpdate, &MainWindow::OpenUpdatePage);
    helpMenu_->addSeparator();
    AddCommand(helpMenu_, CommandId::Info, &MainWindow::OpenAboutDialog);

    // The shortcuts work wherever the focus is in the window; the texts after the tab show them.
    for (QAction* action : findChildren<QAction*>()) {
        // The loop reaches only actions that exist by now, so commands have to be added above it.
        if (!action->shortcut().isEmpty()) action->setShortcutContext(Qt::WindowShortcut);
    }
    // close() sends a close event, so Escape takes the same way out as the window's close box.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

// Must run after BuildControls, since each sender here is a widget created there. Handlers shared
// by both sides are wrapped in lambdas that add the side.
void MainWindow::ConnectControls() {
    connect(analyze_, &QPushButton::clicked, this, &MainWindow::StartAnalyze);
    connect(checkAgain_, &QPushButton::clicked, this, &MainWindow::StartCheckAgain);
    connect(execute_, &QPushButton::clicked, this, &MainWindow::StartExecute);
    connect(synchronize_, &QPushButton::clicked, this, &MainWindow::StartSynchronize);
    connect(stop_, &QPushButton::clicked, this, &MainWindow::RequestStop);

    connect(browseSource_, &QPushButton::clicked, this, [this] { Browse(Side::Source); });
    connect(browseDestination_, &QPushButton::clicked, this, [this] { Browse(Side::Destination); });
    connect(clearSourceHistory_, &QPushButton::clicked, this, [this] {
        sourceFolder_->clear();
        // Typed text need not belong to any entry, so the edit line is emptied in its own step.
        sourceFolder_->clearEditText();
    });
    connect(clearDestinationHistory_, &QPushButton::clicked, this, [this] {
        destinationFolder_->clear();
        destinationFolder_->clearEditText();
    });
    connect(addSourceFolder_, &QPushButton::clicked, this, [this] { AddToFolderList(Side::Source); });
    connect(addDestinationFolder_, &QPushButton::clicked, this, [this] { AddToFolderList(Side::Destination); });
    connect(removeSourceFolders_, &QPushButton::clicked, this, [this] { RemoveSelectedFolders(Side::Source); });
    connect(removeDestinationFolders_, &QPushButton::clicked, this,
            [this] { RemoveSelectedFolders(Side::Destination); });
    // Connected straight to the list's own slot: no method of the window runs when a list is
    // cleared.
    connect(clearSourceList_, &QPushButton::clicked, sourceList_, &QListWidget::clear);
    connect(clearDestinationList_, &QPushButton::clicked, destinationList_, &QListWidget::clear);

    connect(sourceFolder_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // The old text must be saved before it is replaced: going from "/a" to "/b" leaves "/a" in
        // sourceTextBefore_ and "/b" in sourceTextNow_. When an entry is chosen, the edit line has
        // changed before `activated` fires, so the earlier text survives only here.
        sourceTextBefore_ = sourceTextNow_;
        sourceTextNow_ = text;
    });
    // textEdited fires for typing only, not when code sets the text, so a path filled in by the
    // program does not run OnSourceEdited.
    connect(sourceFolder_->lineEdit(), &QLineEdit::textEdited, this, &MainWindow::OnSourceEdited);
    // `activated` fires only for a choice made by the user, even when the entry chosen is the
    // current one.
    connect(sourceFolder_, &QComboBox::activated, this, &MainWindow::OnSourceActivated);
    connect(destinationFolder_, &QComboBox::activated, this, &MainWindow::OnDestinationActivated);

    // These two signals also fire when code changes the control, so host_ follows restored values
    // as well as clicks. Setting a value that is already there sends nothing, and an emptied combo
    // box reports -1.
    connect(askOperation_, &QCheckBox::toggled, this, [this](bool checked) { host_.SetAskOperation(checked); });
    connect(endAction_, &QComboBox::currentIndexChanged, this, [this](int index) { host_.SetEndActionIndex(index); });

    // The header passes the logical column, which stays the same even if the columns are shown in
    // another order.
    connect(sourceView_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortCatalogue(Side::Source, column); });
    connect(destinationView_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortCatalogue(Side::Destination, column); });
    // The clicked index is dropped, so OpenCatalogueRow learns only the side and has to find the
    // row itself.
    connect(sourceView_, &QAbstractItemView::doubleClicked, this, [this] { OpenCatalogueRow(Side::Source); });
    connect(destinationView_, &QAbstractItemView::doubleClicked, this, [this] { OpenCatalogueRow(Side::Destination); });
}

MainWindow::~MainWindow() {
    // A window destroyed without its close sequence still must not leave a worker behind that
    // would report to it.
    host_.SetClosing();
    if (runner_ && runner_->Running()) {
        // The stop is only a request, so the loop waits for the worker to end. Events are
        // processed meanwhile, for up to 20 ms a pass, because a worker step waiting for this
        // thread's event loop could not finish otherwise. host_ is marked as closing first, since
        // reports can still arrive during the wait.
        state_.RequestStop();
        while (runner_->Running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Released here, while the other members and the child widgets still exist, and not at
    // whatever point the order of the members would give.
    runner_.reset();
}

bool MainWindow::Running() const {
    // Either condition is enough: while runShown_ is set the window counts as running even if
    // runner_ does not exist or has already stopped.
    return runShown_ || (runner_ && runner_->Running());
}

}  // namespace vantro::window
