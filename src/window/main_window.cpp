#include "window/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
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
#include <QStyle>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>

#include "window/catalogue_model.h"
#include "window/dialogs/white_panel.h"
#include "window/folder_side_panel.h"
#include "window/program_icon.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 460;
// The gap between the two halves of the window, and the margin around the panel.
constexpr int kColumnGap = 10;
constexpr int kMargin = 7;

QCheckBox* OptionBox(int id, QWidget* parent) {
    return Named(new QCheckBox(parent), id);
}

// The two halves of the panel share its width equally at every width: what the columns hold gives no
// width of its own (an ignored policy), and both columns get the minimum of the widest item (below).
void KeepHalf(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    widget->setSizePolicy(policy);
}

void EqualizeHalves(QGridLayout& grid) {
    int half = 0;
    for (int index = 0; index < grid.count(); ++index) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid.getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        const QWidget* widget = grid.itemAt(index)->widget();
        if (columnSpan != 1 || widget == nullptr) continue;
        half = std::max({half, widget->minimumSizeHint().width(), widget->minimumWidth()});
    }
    for (const int column : {0, 1}) {
        if (grid.columnMinimumWidth(column) != half) grid.setColumnMinimumWidth(column, half);
    }
}

void KeepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

MainWindow::MainWindow(WindowStart start, QWidget* parent)
    : QMainWindow(parent), start_(std::move(start)), host_(*this), runs_(state_, host_, start_.Presence, *this) {
    setObjectName(QStringLiteral("102"));
    UseProgramIcon();
    UseDesktopEntry();
    setWindowIcon(ProgramIcon());
    setWindowTitle(QStringLiteral("Vantro"));
    setAcceptDrops(true);
    resize(900, 640);
    BuildControls();
    BuildMenus();
    ConnectControls();
    UpdateMinimumSize();
    // During a run the catalogues change on the worker's thread; the lists look a few times a second.
    catalogueTimer_.setInterval(150);
    // Alt+letter is for shortcuts and mnemonics: one that matches none must not type its letter.
    QCoreApplication::instance()->installEventFilter(this);
    connect(&catalogueTimer_, &QTimer::timeout, this, &MainWindow::RefreshCatalogues);
    connect(&catalogueTimer_, &QTimer::timeout, this, &MainWindow::ShowRunningCaptions);
}

void MainWindow::BuildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The white panel behind everything but the button row, with dark text whatever the desktop's
    // palette: a dark theme's light text would be white on white.
    QFrame* panel = WhitePanel(central, ui::control::kBackgroundPanel);
    outer->addWidget(panel, 1);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(kMargin, kMargin, kMargin, 5);
    grid->setHorizontalSpacing(kColumnGap);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    for (const CaptionSide side : {CaptionSide::Source, CaptionSide::Destination}) {
        const bool source = side == CaptionSide::Source;
        auto* half = new FolderSidePanel(side, source ? sourceCatalogue_ : destinationCatalogue_, panel);
        panels_[static_cast<std::size_t>(side)] = half;
        KeepHalf(half);
        grid->addWidget(half, 0, source ? 0 : 1);
        half->Caption().setBuddy(&half->FolderBox());
    }
    grid->setRowStretch(0, 1);

    // Four option rows, left and right half.
    addMaster_ = OptionBox(ui::control::kAddMaster, panel);
    removeSlave_ = OptionBox(ui::control::kRemoveSlave, panel);
    checkSize_ = OptionBox(ui::control::kCheckSize, panel);
    emptyFolders_ = OptionBox(ui::control::kEmptyFolders, panel);
    checkDate_ = OptionBox(ui::control::kCheckDate, panel);
    dateMode_ = Named(new QComboBox(panel), ui::control::kDateMode);
    // As wide as the longest entry of the current language.
    dateMode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    askOperation_ = OptionBox(ui::control::kAskOperation, panel);
    checkContent_ = OptionBox(ui::control::kCheckContent, panel);
    endActionCaption_ = Named(new QLabel(panel), ui::control::kEndActionLabel);
    endAction_ = Named(new QComboBox(panel), ui::control::kEndAction);
    endAction_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // An "&" in the caption's text moves the focus to the list it names.
    endActionCaption_->setBuddy(endAction_);
    // Each option keeps room for its whole text: a longer language widens the window's minimum.
    for (QCheckBox* box :
         {addMaster_, removeSlave_, checkSize_, emptyFolders_, checkDate_, askOperation_, checkContent_})
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Inside its row, beside the date mode: the row is what the column measures.
    checkDate_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* dateRowBox = new QWidget(panel);
    auto* dateRow = new QHBoxLayout(dateRowBox);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(5);
    dateRow->addWidget(checkDate_, 1);
    dateRow->addWidget(dateMode_);
    auto* endRowBox = new QWidget(panel);
    auto* endRow = new QHBoxLayout(endRowBox);
    endRow->setContentsMargins(0, 0, 0, 0);
    endRow->setSpacing(5);
    endRow->addWidget(endActionCaption_, 1);
    endRow->addWidget(endAction_);
    endActionCaption_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    endActionCaption_->setBuddy(endAction_);
    grid->addWidget(addMaster_, 1, 0);
    grid->addWidget(removeSlave_, 1, 1);
    grid->addWidget(checkSize_, 2, 0);
    grid->addWidget(emptyFolders_, 2, 1);
    for (QWidget* row : {dateRowBox, endRowBox}) {
        row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        KeepHalf(row);
    }
    grid->addWidget(dateRowBox, 3, 0);
    grid->addWidget(askOperation_, 3, 1);
    grid->addWidget(checkContent_, 4, 0);
    grid->addWidget(endRowBox, 4, 1);

    progress_ = Named(new QProgressBar(panel), ui::control::kProgressBar);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(progress_->fontMetrics().height() * 2 / 3 + 4);
    progress_->setRange(0, 0);
    KeepPlaceWhenHidden(progress_);
    progress_->hide();
    grid->addWidget(progress_, 5, 0, 1, 2);

    status_ = Named(new QLabel(panel), ui::control::kStatusLine);
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    status_->setTextFormat(Qt::PlainText);
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);
    grid->addWidget(status_, 6, 0, 1, 2);

    // The button row, around the middle: Stop at the left edge, the elapsed time at the right.
    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(6, 4, 6, 5);
    buttons->setHorizontalSpacing(kColumnGap);
    buttons->setColumnStretch(0, 1);
    buttons->setColumnStretch(1, 1);
    stop_ = Named(new QPushButton(central), ui::control::kStop);
    analyze_ = Named(new QPushButton(central), ui::control::kAnalyze);
    checkAgain_ = Named(new QPushButton(central), ui::control::kCheckAgain);
    execute_ = Named(new QPushButton(central), ui::control::kExecute);
    synchronize_ = Named(new QPushButton(central), ui::control::kSynchronize);
    elapsed_ = Named(new QLabel(QStringLiteral("00:00:00"), central), ui::control::kElapsedTime);
    elapsed_->setAlignment(Qt::AlignCenter);
    elapsed_->setFrameShape(QFrame::StyledPanel);
    elapsed_->setFrameShadow(QFrame::Sunken);
    elapsed_->setMinimumWidth(elapsed_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 14);
    for (QPushButton* button : {stop_, analyze_, checkAgain_, execute_, synchronize_}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }
    analyze_->setDefault(true);
    KeepPlaceWhenHidden(stop_);
    KeepPlaceWhenHidden(elapsed_);
    stop_->hide();
    elapsed_->hide();
    auto* left = new QHBoxLayout;
    left->setSpacing(kColumnGap);
    left->addWidget(stop_);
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
}

QAction* MainWindow::AddCommand(QMenu* menu, int command, void (MainWindow::*handler)()) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(IdName(command));
    connect(action, &QAction::triggered, this, handler);
    return action;
}

QAction* MainWindow::Command(int command) const {
    return findChild<QAction*>(IdName(command));
}

void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    fileMenu_ = bar->addMenu(QStringLiteral("File"));
    AddCommand(fileMenu_, ui::command::kOpenTask, &MainWindow::OpenTask)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(fileMenu_, ui::command::kSaveTask, &MainWindow::SaveTask)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    AddCommand(fileMenu_, ui::command::kSaveTaskAs, &MainWindow::SaveTaskAs);
    recentMenu_ = fileMenu_->addMenu(QStringLiteral("Recent"));
    recentSeparator_ = recentMenu_->addSeparator();
    AddCommand(recentMenu_, ui::command::kClearRecent, &MainWindow::ClearRecent);
    AddCommand(recentMenu_, ui::command::kDeactivateRecent, &MainWindow::ToggleDeactivateRecent)->setCheckable(true);
    fileMenu_->addSeparator();
    AddCommand(fileMenu_, ui::command::kViewLog, &MainWindow::ViewLog)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    AddCommand(fileMenu_, ui::command::kViewErrorLog, &MainWindow::ViewErrorLog)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    AddCommand(fileMenu_, ui::command::kArchiveLog, &MainWindow::ToggleArchiveLog)->setCheckable(true);
    AddCommand(fileMenu_, ui::command::kEnableLog, &MainWindow::ToggleEnableLog)->setCheckable(true);
    AddCommand(fileMenu_, ui::command::kClearLog, &MainWindow::ClearLog);
    AddCommand(fileMenu_, ui::command::kOpenLogFolder, &MainWindow::OpenLogFolder);
    fileMenu_->addSeparator();
    AddCommand(fileMenu_, ui::command::kQuit, &MainWindow::Quit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    sourceContentMenu_ = bar->addMenu(QStringLiteral("Source folder content"));
    AddCommand(sourceContentMenu_, ui::command::kOpenSourceContent, &MainWindow::OpenSourceContent)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    AddCommand(sourceContentMenu_, ui::command::kSaveSourceContent, &MainWindow::SaveSourceContent)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    destinationContentMenu_ = bar->addMenu(QStringLiteral("Destination folder content"));
    AddCommand(destinationContentMenu_, ui::command::kOpenDestinationContent, &MainWindow::OpenDestinationContent)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    AddCommand(destinationContentMenu_, ui::command::kSaveDestinationContent, &MainWindow::SaveDestinationContent)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));

    viewMenu_ = bar->addMenu(QStringLiteral("View"));
    AddCommand(viewMenu_, ui::command::kFolderLists, &MainWindow::ToggleFolderLists)->setCheckable(true);
    AddCommand(viewMenu_, ui::command::kOptions, &MainWindow::OpenOptionsDialog);
    AddCommand(viewMenu_, ui::command::kLanguage, &MainWindow::OpenLanguageDialog);

    helpMenu_ = bar->addMenu(QStringLiteral("?"));
    AddCommand(helpMenu_, ui::command::kHelp, &MainWindow::OpenHelp)->setShortcut(QKeySequence(Qt::Key_F1));
    AddCommand(helpMenu_, ui::command::kLicense, &MainWindow::OpenLicense);
    AddCommand(helpMenu_, ui::command::kReadMe, &MainWindow::OpenReadMe);
    AddCommand(helpMenu_, ui::command::kCheckForUpdate, &MainWindow::OpenUpdatePage);
    helpMenu_->addSeparator();
    AddCommand(helpMenu_, ui::command::kInfo, &MainWindow::OpenAboutDialog);

    // The shortcuts work wherever the focus is in the window; the texts after the tab show them.
    for (QAction* action : findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty()) action->setShortcutContext(Qt::WindowShortcut);
    }
}

void MainWindow::ConnectControls() {
    connect(analyze_, &QPushButton::clicked, this, &MainWindow::StartAnalyze);
    connect(checkAgain_, &QPushButton::clicked, this, &MainWindow::StartCheckAgain);
    connect(execute_, &QPushButton::clicked, this, &MainWindow::StartExecute);
    connect(synchronize_, &QPushButton::clicked, this, &MainWindow::StartSynchronize);
    connect(stop_, &QPushButton::clicked, this, &MainWindow::RequestStop);

    for (const CaptionSide side : {CaptionSide::Source, CaptionSide::Destination}) {
        FolderSidePanel* half = &Panel(side);
        connect(half, &FolderSidePanel::BrowseClicked, this, [this, side] { Browse(side); });
        connect(half, &FolderSidePanel::HeaderClicked, this, [this, side](int column) { SortCatalogue(side, column); });
        connect(half, &FolderSidePanel::RowDoubleClicked, this, [this, side] { OpenCatalogueRow(side); });
        connect(half, &FolderSidePanel::FolderDropped, this,
                [this, side](const QList<QUrl>& urls) { DropOnFolderBox(side, urls); });
        // A row ticked or unticked by hand changes what the counter counts.
        connect(&half->Model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    if (roles.contains(Qt::CheckStateRole) && !Running()) ShowCatalogueHeadings();
                });
    }
    QComboBox* sourceFolder = &Panel(CaptionSide::Source).FolderBox();
    // The line edit reports a key press (textEdited) before the combo box's editTextChanged; both
    // note the new text, whichever comes first, so the rule always sees the text of one step before.
    connect(sourceFolder, &QComboBox::editTextChanged, this, &MainWindow::NoteSourceText);
    connect(sourceFolder->lineEdit(), &QLineEdit::textEdited, this, &MainWindow::OnSourceEdited);
    connect(sourceFolder, &QComboBox::activated, this, &MainWindow::OnSourceActivated);
    connect(&Panel(CaptionSide::Destination).FolderBox(), &QComboBox::activated, this,
            &MainWindow::OnDestinationActivated);

    connect(askOperation_, &QCheckBox::toggled, this, [this](bool checked) { host_.SetAskOperation(checked); });
    connect(endAction_, &QComboBox::currentIndexChanged, this, [this](int index) { host_.SetEndActionIndex(index); });
}

void MainWindow::UpdateMinimumSize() {
    if (auto* panel = findChild<QFrame*>(IdName(ui::control::kBackgroundPanel))) {
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) EqualizeHalves(*grid);
    }
    // The layouts' own minimum, with room for every menu title, never below the classic size.
    QSize needed = QMainWindow::minimumSizeHint();
    if (QWidget* bar = menuWidget()) needed.setWidth(std::max(needed.width(), bar->sizeHint().width()));
    const QSize minimum = needed.expandedTo(QSize(kMinimumWidth, kMinimumHeight));
    if (minimum != minimumSize()) setMinimumSize(minimum);
}

void MainWindow::FitToFont() {
    FitComboToItems(dateMode_);
    FitComboToItems(endAction_);
    UpdateMinimumSize();
}

bool MainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // A new language or interface font changes what the controls need; their layouts say so here.
    if (event->type() == QEvent::FontChange) {
        FitToFont();
        // The interface font is given to each control in turn: once all have it, measure again.
        QTimer::singleShot(0, this, &MainWindow::FitToFont);
    }
    if (event->type() == QEvent::LayoutRequest) UpdateMinimumSize();
    return handled;
}

MainWindow::~MainWindow() {
    QCoreApplication::instance()->removeEventFilter(this);
    // A window destroyed without its close sequence still must not leave a worker behind that
    // would report to it.
    runs_.StopAndWait();
}

bool MainWindow::Running() const {
    return runs_.Running();
}

}  // namespace vantro::window
