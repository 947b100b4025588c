// The main window: three pages of large buttons chosen by the working mode, the set-up wizard, the
// status bar, and the message window through which the device library reports an exchange.
#pragma once

#include "engine/unitDornMessages.h"
#include "frmSimpleForm.h"
#include "unitWizard.h"
#include "winmsg/winmsg.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QStatusBar>

#include <array>

// Window messages of an exchange.
using engine::WMDornConnected;
using engine::WMDornDisconnected;
using engine::WMDornGetFile;
using engine::WMDornResetFiles;
using engine::WMDornSearch;
using engine::WMDornSendFile;
using engine::WMFileNext;

// The handlers of an exchange's messages; the exchange engine installs them on the main window.
class TExchangeHandlers {
public:
    virtual ~TExchangeHandlers() = default;
    virtual void OnSearchResult(WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnConnected(WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnDisconnected(WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnSendFileProgress(WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnGetFileProgress(WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnNextFile() = 0;
    // The reset's report, and WMFileNext with its parameters (they tell which exchange it belongs to).
    virtual void OnResetFiles(WPARAM, LPARAM) {}
    virtual void OnNextFile(WPARAM, LPARAM) { OnNextFile(); }
};

// A push button that wraps its caption over several lines.
class TBigButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TMainForm : public TSimpleForm {
    Q_OBJECT
public:
    // startMode: the working mode of this build (2000 or 3000).
    explicit TMainForm(int startMode, QWidget *parent = nullptr);
    ~TMainForm() override;
    static TMainForm *Instance();

    QStackedWidget *pcMain;
    QWidget *tshSR, *tshRV, *tshRS;
    QLabel *labModeSR, *labModeRV, *labModeRS;
    QPushButton *btnMaster, *btnLabelSR, *btnProductSR, *btnKeySR, *btnLoad, *btnTotal;
    QPushButton *btnLabelRV, *btnProductRV, *btnKeyRV, *btnConfRV, *btnUpLoadRV, *btnOptionRV;
    QPushButton *btnLabelRS, *btnProductRS, *btnOptionRS;
    QPushButton *btnExit, *btnHelp, *btnMode;
    QLabel *imgClose;
    QStatusBar *sbMain;
    std::array<QLabel *, 3> sbPanels{};

    void FormCreate() override;
    // Opens the databases; false ends the program.
    bool FormShow();
    void SelectModePage();
    void btnModeClick();
    void btnMasterClick();
    void btnOptionClick();
    // The status bar, the translation button, the build's mode and its page after the settings
    // dialog; the database the dialog attached stays attached.
    void RefreshAfterSettings();
    // Runs the wizard on the given pages (the show functions of the program by default).
    std::vector<int> RunWizardPages(const std::array<WizardPage, 5> &pages);
    // Opens a page of the reference-database editor only when a reference database is attached.
    bool CheckReferenceAttached();
    void ShowPictures();

    HWND Handle() const { return hwnd_; }
    void SetExchangeHandlers(TExchangeHandlers *handlers) { handlers_ = handlers; }
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QWidget *MakePage(const char *name, const char *titleName, const char *title, QLabel **label);
    QPushButton *AddRow(QWidget *page, int row, const char *buttonName, const char *caption,
                        const char *pictureName);
    void WireButtons();
    int startMode_;
    HWND hwnd_ = 0;
    QSocketNotifier *wake_ = nullptr;
    TExchangeHandlers *handlers_ = nullptr;
    QHash<QString, QLabel *> pictures_;
};

// The text style of product and label texts ("MS Sans Serif", 11 pixels); a language file may name
// another font (TMainForm, "Style.FontName").
QFont Style();

// The language dialog of the first start: returns the chosen language code.
QString ChooseLanguage();
// The message window of the main window (0 before it is made).
HWND MainWindowHandle();
