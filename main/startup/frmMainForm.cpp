/*
 * Builds the main window as a stack of three pages of large buttons, one page per working mode
 * (3000, 2000, 1000). Each row pairs a wrapping button with a picture label that is kept by object
 * name for ShowPictures. The constructor lays out the pages, the help and mode buttons and a
 * three-panel status bar, then makes a message window whose wake descriptor a socket notifier
 * watches, wires the buttons and runs FormCreate, which picks the page for the current mode.
 * Messages pumped from that window reach Dispatch through MainWindowProc, which passes the
 * exchange messages to the installed handlers. FormShow opens the databases after construction,
 * and the settings buttons run FormCreate again through RefreshAfterSettings.
 */
#include "frmMainForm.h"

#include "base/unitAppPath.h"
#include "base/unitPictures.h"
#include "base/unitVerInfo.h"
#include "dmMainData.h"
#include "dorn/dorni.h"
#include "frmLangForm.h"
#include "unitWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that form, so
// Instance and MainWindowHandle give null once it is gone.
TMainForm *g_mainForm = nullptr;
// Top y of each of the seven button rows, 70 pixels apart; row 6, the exit row of the RV page,
// starts at 470.
const int kRows[] = {50, 120, 190, 260, 330, 400, 470};
constexpr int kClientWidth = 342;
constexpr int kStatusHeight = 20;

// Given to CreateMessageWindow with the form as context; it casts the context back and hands every
// message to Dispatch.
LRESULT MainWindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, void *context) {
    return static_cast<TMainForm *>(context)->Dispatch(message, wParam, lParam);
}

// Client heights of the two window heights of the working modes.
int ClientHeight(int windowHeight) {
    // For example, 600 gives a client height of 563 and 390 gives 353.
    return windowHeight - 37;
}

// Disables a window for the length of a scope, whatever way the scope is left.
class DisabledWhile {
public:
    // Disables the window at once; the destructor enables it again even when the scope ends by an
    // exception.
    explicit DisabledWhile(QWidget *w) : w_(w) { w_->setEnabled(false); }
    ~DisabledWhile() { w_->setEnabled(true); }

private:
    QWidget *w_;
};

} // namespace

// The style draws the button with its caption cleared, and the caption is then drawn here with
// word wrap inside a rectangle inset 6 pixels at the sides and 2 at top and bottom, so long
// captions break over lines instead of being cut off.
void TBigButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    // Uses the Disabled palette group when the button is disabled, so the caption greys out like a
    // normal button's.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.setFont(font());
    QString shown = text;
    // Ampersands are removed, so a mnemonic marker shows neither as a character nor as an
    // underline.
    shown.remove(QLatin1Char('&'));
    p.drawText(rect().adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextWordWrap, shown);
}

TMainForm *TMainForm::Instance() {
    return g_mainForm;
}
HWND MainWindowHandle() {
    return g_mainForm ? g_mainForm->Handle() : 0;
}

// The page is added to pcMain, so pcMain must exist first, and the order of calls is the stack
// order. The title is 313 wide at x (342 - 313) / 2 = 14, and its pointer is returned through
// `label`.
QWidget *TMainForm::MakePage(const char *name, const char *titleName, const char *title, QLabel **label) {
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    *label = new QLabel(QString::fromUtf8(title), page);
    (*label)->setObjectName(QString::fromLatin1(titleName));
    (*label)->setGeometry((kClientWidth - 313) / 2, 12, 313, 27);
    (*label)->setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setPixelSize(19);
    f.setBold(true);
    (*label)->setFont(f);
    pcMain->addWidget(page);
    return page;
}

// `row` indexes kRows (0 to 6). The picture label is left empty here; its object name becomes the
// key ShowPictures passes to TMainPictures::Picture.
QPushButton *TMainForm::AddRow(QWidget *page, int row, const char *buttonName, const char *caption,
                               const char *pictureName) {
    auto *button = new TBigButton(QString::fromUtf8(caption), page);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setGeometry(88, kRows[row], 240, 64);
    QFont f = font();
    f.setPixelSize(19);
    f.setBold(true);
    button->setFont(f);
    auto *picture = new QLabel(page);
    picture->setObjectName(QString::fromLatin1(pictureName));
    picture->setGeometry(17, kRows[row], 64, 64);
    picture->setAlignment(Qt::AlignCenter);
    pictures_.insert(picture->objectName(), picture);
    return button;
}

TMainForm::TMainForm(int startMode, QWidget *parent)
    : TSimpleForm(QStringLiteral("TMainForm"), parent), startMode_(startMode) {
    // Set first, so Instance already returns this form while the rest of the constructor and
    // FormCreate run.
    g_mainForm = this;
    setWindowTitle(QStringLiteral("Pondera 3.0"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The base class's button bar is collapsed to zero height, because this window has no dialog
    // buttons.
    panButton->setFixedHeight(0);
    panButton->hide();

    auto *mainLayout = new QVBoxLayout(panMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    pcMain = new QStackedWidget(panMain);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    mainLayout->addWidget(pcMain);

    // btnExit is created on RV row 6, but SelectModePage moves it, together with imgClose, onto
    // whichever page is shown.
    tshSR = MakePage("tshSR", "labModeSR", "Стандартные решения", &labModeSR);
    btnMaster = AddRow(tshSR, 0, "btnMaster", "Мастер", "imgMaster");
    btnLabelSR = AddRow(tshSR, 1, "btnLabelSR", "Формирование этикетки", "imgLabelSR");
    btnProductSR = AddRow(tshSR, 2, "btnProductSR", "База товаров", "imgProductSR");
    btnKeySR = AddRow(tshSR, 3, "btnKeySR", "Программирование клавиатуры", "imgKeySR");
    btnLoad = AddRow(tshSR, 4, "btnLoad", "Загрузка весов", "imgLoad");
    btnTotal = AddRow(tshSR, 5, "btnTotal", "Получение итогов", "imgTotal");

    tshRV = MakePage("tshRV", "labModeRV", "Расширенные возможности", &labModeRV);
    btnLabelRV = AddRow(tshRV, 0, "btnLabelRV", "Библиотека этикеток", "imgLabelRV");
    btnProductRV = AddRow(tshRV, 1, "btnProductRV", "База товаров", "imgProductRV");
    btnKeyRV = AddRow(tshRV, 2, "btnKeyRV", "Программирование клавиатуры", "imgKeyRV");
    btnConfRV = AddRow(tshRV, 3, "btnConfRV", "Конфигурация комплекса", "imgConfRV");
    btnUpLoadRV = AddRow(tshRV, 4, "btnUpLoadRV", "Получение итогов Загрузка весов", "imgUpLoadRV");
    btnOptionRV = AddRow(tshRV, 5, "btnOptionRV", "Настройки", "imgOptionRV");
    btnExit = AddRow(tshRV, 6, "btnExit", "Выход", "imgClose");
    // AddRow keeps the picture label only in pictures_, so the exit picture is fetched back from
    // there by its name.
    imgClose = pictures_.value(QStringLiteral("imgClose"));

    tshRS = MakePage("tshRS", "labModeRS", "Редактор стандартных", &labModeRS);
    btnLabelRS = AddRow(tshRS, 0, "btnLabelRS", "Библиотека этикеток", "imgLabelRS");
    btnProductRS = AddRow(tshRS, 1, "btnProductRS", "Стандартный товар", "imgProductRS");
    btnOptionRS = AddRow(tshRS, 2, "btnOptionRS", "Настройки", "imgOptionRS");

    // btnHelp and btnMode are children of panMain rather than of a page, so they stay at the top
    // corners over every page. btnMode starts hidden and FormCreate hides it again.
    btnHelp = new QPushButton(QStringLiteral("?"), panMain);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setGeometry(0, 0, 20, 20);
    btnHelp->setToolTip(QStringLiteral("Справка"));
    btnMode = new QPushButton(panMain);
    btnMode->setObjectName(QStringLiteral("btnMode"));
    btnMode->setGeometry(kClientWidth - 20, 0, 20, 20);
    btnMode->setIcon(QPixmap::fromImage(TMainPictures::Instance().BuiltIn(QStringLiteral("imgStdOptions"))));
    btnMode->setAccessibleName(QStringLiteral("btnMode"));
    btnMode->hide();

    sbMain = new QStatusBar(panForm);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setFixedHeight(kStatusHeight);
    sbMain->setSizeGripEnabled(false);
    // The version and language panels have fixed widths of 45 and 75; width 0 means no fixed width
    // and stretch factor 1, so the database file name takes the rest.
    const int widths[] = {45, 75, 0};
    for (int i = 0; i < 3; ++i) {
        sbPanels[size_t(i)] = new QLabel(sbMain);
        sbPanels[size_t(i)]->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        if (widths[i])
            sbPanels[size_t(i)]->setFixedWidth(widths[i]);
        sbMain->addWidget(sbPanels[size_t(i)], widths[i] ? 0 : 1);
    }
    panForm->layout()->addWidget(sbMain);

    // Built-in texts under these keys; the language file that FormCreate loads may replace them.
    siLangRT.Add({{"IDS_1", "В режиме \"Редактор стандартных\" возможно редактировать"},
                  {"IDS_2", "только базы данных Pondera!"},
                  {"IDS_3", "Подключитесь к другой базе по кнопке \"Настройки\" в главном окне!"},
                  {"IDS_8", "Вы действительно хотите выйти?"},
                  {"Style.FontName", "MS Sans Serif"}});

    // If the message window cannot be made, hwnd_ stays 0, no notifier is created and
    // MainWindowHandle returns 0; the buttons still work.
    hwnd_ = CreateMessageWindow(MainWindowProc, this);
    if (hwnd_) {
        // Whenever the descriptor becomes readable, the waiting messages are pumped, and each one
        // reaches Dispatch through MainWindowProc.
        wake_ = new QSocketNotifier(MessageWakeFd(hwnd_), QSocketNotifier::Read, this);
        connect(wake_, &QSocketNotifier::activated, this, [this] { PumpMessages(hwnd_, 0); });
    }
    // Runs before FormCreate, so buttons whose show function is missing are already disabled when
    // the first page appears.
    WireButtons();
    connect(&TMainPictures::Instance(), &TMainPictures::PicturesChanged, this, &TMainForm::ShowPictures);
    FormCreate();
}

TMainForm::~TMainForm() {
    // The notifier is disabled before the message window whose descriptor it watches is destroyed.
    if (wake_)
        wake_->setEnabled(false);
    if (hwnd_)
        DestroyMessageWindow(hwnd_);
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

// Runs only from the constructor, so each button's enabled state is fixed from the show functions
// set at that time. A button is connected only when it is enabled, and its lambda reads the
// function through `f` at click time.
void TMainForm::WireButtons() {
    TShowFunctions &f = ShowFunctions();
    auto wire = [this](QPushButton *button, const auto &function, auto call) {
        button->setEnabled(bool(function));
        if (function)
            connect(button, &QPushButton::clicked, this, call);
    };
    wire(btnLabelSR, f.ShowLabelSetupForm, [&f] { f.ShowLabelSetupForm(false); });
    wire(btnProductSR, f.ShowPLUForm, [&f] { f.ShowPLUForm(false); });
    wire(btnKeySR, f.ShowKeyDetailForm, [&f] { f.ShowKeyDetailForm(0, false); });
    wire(btnLoad, f.ShowLoadForm, [&f] { f.ShowLoadForm(false); });
    wire(btnTotal, f.ShowTotalForm, [&f] { f.ShowTotalForm(false); });
    wire(btnLabelRV, f.ShowLabelRVForm, [&f] { f.ShowLabelRVForm(); });
    wire(btnProductRV, f.ShowPLUForm, [&f] { f.ShowPLUForm(false); });
    wire(btnKeyRV, f.ShowKeyForm, [&f] { f.ShowKeyForm(); });
    wire(btnConfRV, f.ShowConfForm, [&f] { f.ShowConfForm(); });
    wire(btnUpLoadRV, f.ShowUpLoadForm, [&f] { f.ShowUpLoadForm(); });
    // Both settings buttons are enabled by ShowBaseForm, but the click goes through
    // btnOptionClick, which refreshes the window afterwards.
    wire(btnOptionRV, f.ShowBaseForm, [this] { btnOptionClick(); });
    wire(btnOptionRS, f.ShowBaseForm, [this] { btnOptionClick(); });
    // The reference-editor page uses the same show functions as the RV page, but each click first
    // asks CheckReferenceAttached.
    wire(btnLabelRS, f.ShowLabelRVForm, [this, &f] {
        if (CheckReferenceAttached())
            f.ShowLabelRVForm();
    });
    wire(btnProductRS, f.ShowPLUForm, [this, &f] {
        if (CheckReferenceAttached())
            f.ShowPLUForm(false);
    });
    // The wizard calls all five SR show functions as its pages, so btnMaster needs every one of
    // them to be set.
    const bool wizard =
        f.ShowLabelSetupForm && f.ShowPLUForm && f.ShowKeyDetailForm && f.ShowLoadForm && f.ShowTotalForm;
    btnMaster->setEnabled(wizard);
    if (wizard)
        connect(btnMaster, &QPushButton::clicked, this, &TMainForm::btnMasterClick);
    // Closing goes through closeEvent, which asks for confirmation.
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnHelp, &QPushButton::clicked, this, &TSimpleForm::OpenHelpFile);
    connect(btnMode, &QPushButton::clicked, this, &TMainForm::btnModeClick);
}

void TMainForm::ShowPictures() {
    // The pictures of the page shown; another page gets its own when it is selected (the pictures
    // are decoded on first use, and start-up shows one page of three).
    const TMainPictures &pics = TMainPictures::Instance();
    // SelectModePage moves imgClose into the shown page, so the exit picture is loaded together
    // with the rest of that page.
    const QWidget *page = pcMain->currentWidget();
    for (auto it = pictures_.cbegin(); it != pictures_.cend(); ++it)
        if (it.value()->parentWidget() == page)
            it.value()->setPixmap(QPixmap::fromImage(pics.Picture(it.key())));
}

void TMainForm::FormCreate() {
    // The base call binds the language texts and loads the language file before the version text
    // and the page are set.
    TSimpleForm::FormCreate();
    // The device library writes its log next to the program (the only call into it at start-up).
    Dorn_LogSetup(QFile::encodeName(AppPath() + QStringLiteral("log.txt")).constData());
    sbPanels[0]->setText(GetVersionText());
    // The mode always goes back to the build's mode, so a mode chosen with btnMode is dropped
    // every time this runs.
    WorkMode = startMode_;
    btnMode->hide();
    SelectModePage();
}

bool TMainForm::FormShow() {
    TMainData *data = TMainData::Instance();
    // False when there is no data module or the databases fail to open; the status panels are
    // filled only after success.
    if (!data || !data->OpenDatabases(QString(), true))
        return false;
    sbPanels[1]->setText(SystemSettings.LANGname);
    sbPanels[2]->setText(QFileInfo(ProgramPath(SystemSettings.BASEfile)).fileName());
    // A user database that went from under the program is replaced by the data module; the status bar
    // follows.
    connect(data, &TMainData::UserBaseReplaced, this,
            [this] { sbPanels[2]->setText(QFileInfo(ProgramPath(SystemSettings.BASEfile)).fileName()); });
    return true;
}

void TMainForm::SelectModePage() {
    int windowHeight = 0;
    // 3000 shows RV in a 600-pixel window, 2000 shows SR at 600, 1000 shows RS at 390; any other
    // value keeps the current page and size.
    switch (WorkMode) {
    case 3000:
        pcMain->setCurrentWidget(tshRV);
        windowHeight = 600;
        break;
    case 2000:
        pcMain->setCurrentWidget(tshSR);
        windowHeight = 600;
        break;
    case 1000:
        pcMain->setCurrentWidget(tshRS);
        windowHeight = 390;
        break;
    default:
        break;
    }
    if (windowHeight)
        setFixedSize(kClientWidth, ClientHeight(windowHeight));
    // The exit button and its picture stand on the last row of the page shown, anchored to the bottom.
    QWidget *page = pcMain->currentWidget();
    const int pageHeight = height() - kStatusHeight;
    // The distance from the page bottom is taken from the 600 layout: 563 - 20 - 470 = 73. A 600
    // window gives 543 - 73 = 470 (row 6); a 390 window gives 353 - 20 - 73 = 260, which is row 3,
    // just below the three RS rows.
    const int y = pageHeight - (ClientHeight(600) - kStatusHeight - kRows[6]);
    // setParent hides a widget, which is why both are shown again below.
    btnExit->setParent(page);
    imgClose->setParent(page);
    btnExit->move(88, y);
    imgClose->move(17, y);
    btnExit->show();
    imgClose->show();
    // Keeps the corner buttons above pcMain, which is their sibling in panMain.
    btnHelp->raise();
    btnMode->raise();
    ShowPictures();
}

void TMainForm::btnModeClick() {
    // The cycle is 3000, 2000, 1000 and back to 3000; any other value stays as it is, but its page
    // is still selected again.
    switch (WorkMode) {
    case 3000:
        WorkMode = 2000;
        break;
    case 2000:
        WorkMode = 1000;
        break;
    case 1000:
        WorkMode = 3000;
        break;
    default:
        break;
    }
    SelectModePage();
}

std::vector<int> TMainForm::RunWizardPages(const std::array<WizardPage, 5> &pages) {
    // The window stays disabled while the wizard runs and is enabled again when RunWizard returns
    // or throws; the result is passed through unchanged.
    const DisabledWhile disabled(this);
    return RunWizard(pages);
}

void TMainForm::btnMasterClick() {
    TShowFunctions &f = ShowFunctions();
    // The five SR forms are shown in button order, each with true; the result is not used.
    RunWizardPages({[&f] { return f.ShowLabelSetupForm(true); }, [&f] { return f.ShowPLUForm(true); },
                    [&f] { return f.ShowKeyDetailForm(0, true); }, [&f] { return f.ShowLoadForm(true); },
                    [&f] { return f.ShowTotalForm(true); }});
}

bool TMainForm::CheckReferenceAttached() {
    TMainData *data = TMainData::Instance();
    int type = 0;
    // True only when there is a data module, BASEtype can be read from the user base and it equals
    // 1; any other case, a missing data module included, shows the three-part error.
    if (data && data->GetSystemInt(QStringLiteral("BASEtype"), type, ckUser) && type == 1)
        return true;
    const QString lf = QStringLiteral("\n\r");
    siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_1")) + lf + siLangRT.Text(QStringLiteral("IDS_2")) + lf +
                   siLangRT.Text(QStringLiteral("IDS_3")));
    return false;
}

void TMainForm::btnOptionClick() {
    // The refresh runs even when no settings dialog is set.
    if (ShowFunctions().ShowBaseForm)
        ShowFunctions().ShowBaseForm();
    RefreshAfterSettings();
}

void TMainForm::RefreshAfterSettings() {
    sbPanels[1]->setText(SystemSettings.LANGname);
    sbPanels[2]->setText(QFileInfo(ProgramPath(SystemSettings.BASEfile)).fileName());
    btnTrans->setVisible(TranslationMode);
    // The whole creation handler again: the language file, the library log, the build's mode and its
    // page. The database the dialog attached stays attached whatever its type, so a reference
    // database attached in mode 1000 is still there when the mode button brings that mode back.
    FormCreate();
}

LRESULT TMainForm::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // Until SetExchangeHandlers installs handlers, every message is dropped. Messages other than
    // the seven exchange ones are ignored, and every message returns 0.
    if (!handlers_)
        return 0;
    switch (message) {
    case WMDornSearch:
        handlers_->OnSearchResult(wParam, lParam);
        break;
    case WMDornConnected:
        handlers_->OnConnected(wParam, lParam);
        break;
    case WMDornDisconnected:
        handlers_->OnDisconnected(wParam, lParam);
        break;
    case WMDornSendFile:
        handlers_->OnSendFileProgress(wParam, lParam);
        break;
    case WMDornGetFile:
        handlers_->OnGetFileProgress(wParam, lParam);
        break;
    case WMDornResetFiles:
        handlers_->OnResetFiles(wParam, lParam);
        break;
    // Goes to the two-argument OnNextFile, whose default calls the one without arguments.
    case WMFileNext:
        handlers_->OnNextFile(wParam, lParam);
        break;
    default:
        break;
    }
    return 0;
}

void TMainForm::closeEvent(QCloseEvent *event) {
    // Every close, whether from the Exit button, the title bar or Escape through reject, asks
    // IDS_8; only Yes lets the window close.
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_8"))) == dialogs::Answer::Yes)
        event->accept();
    else
        event->ignore();
}

void TMainForm::reject() {
    // QDialog's reject would hide the window without a close event; going through close puts
    // Escape under the same confirmation.
    close();
}

QFont Style() {
    // Looked up under the main form's component, so one entry in the language file sets the font
    // everywhere; an empty text falls back, and the size is always 11 pixels.
    const QString name =
        lang::Dispatcher::Instance().Text(QStringLiteral("TMainForm"), QStringLiteral("Style.FontName"));
    QFont font(name.isEmpty() ? QStringLiteral("MS Sans Serif") : name);
    font.setPixelSize(11);
    return font;
}

QString ChooseLanguage() {
    TLangForm form;
    QList<TMainData::LanguageItem> items;
    TMainData *data = TMainData::Instance();
    // The combo box stays empty when there is no data module or the listing fails.
    if (data && data->ListLanguages(AppPath() + QStringLiteral("LANGUAGE/"), items)) {
        for (const auto &item : items) {
            // A negative picture index, or one past the flag list, gives an empty icon.
            const QImage flag = item.picture >= 0 ? data->ilFlag.value(item.picture) : QImage();
            form.icbTrans->addItem(QIcon(QPixmap::fromImage(flag)), item.description, item.value);
        }
    }
    // findData gives -1 when the built-in language is not listed, which leaves nothing selected.
    form.icbTrans->setCurrentIndex(form.icbTrans->findData(QString(kBuiltInLanguage)));
    TSimpleForm::RunModal(form);
    // Returns the text shown in the combo box after the modal run, whether or not the dialog was
    // accepted.
    return form.icbTrans->currentText();
}
