// "Настройки": the operator's settings (language, price decimals, progress display, icon set,
// clearing the totals in the scales) and the user-database files of BASES/ (attach, create, copy,
// rename, delete, clear the attached one, fill it from a database of version 2.0 or 1.0). In working
// mode 1000 it also opens the editors of the settings table and of the database texts, and the
// translation mode.
//
// The file work is done by main/imports (baseFiles.h, dmVer2.h); this window asks, confirms and
// reports.
#pragma once

#include "imports/baseFiles.h"
#include "imports/oldDatabase.h"
#include "startup/frmSimpleForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>

#include <functional>
#include <memory>

class TBaseForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);

    QComboBox *icbTrans, *cbGUI;
    QPushButton *btnLangChange;
    QSpinBox *seDecimal;
    QCheckBox *chbShow, *chbLogClear;
    QLabel *labBaseName;
    QListWidget *lbFiles;
    QPushButton *btnAttach, *btnCopy, *btnRename, *btnDelete, *btnCreate, *btnAttachForm;
    QPushButton *btnLoad2, *btnLoad1, *btnClear;
    QWidget *panSystem;
    QPushButton *btnSystem, *btnSysText, *btnTransForm;
    QProgressBar *pbProc, *pbTotal;
    QPushButton *btnSave, *btnClose;

    bool SettingsChanged = false;

    // How the imports open a database of an old version (the Access reader; tests hand in others).
    using OldDatabaseOpener =
        std::function<std::unique_ptr<imports::OldDatabase>(const std::string &, std::string &)>;
    static OldDatabaseOpener OpenOldDatabase;

    // Fills the language, icon-set and file lists.
    void FillLists();
    void RefillFiles();
    bool ApplySettings();
    void DisplaySettings();
    void AttachBase(const QString &path, const QString &name);
    QString SelectedBaseName() const;
    void UpdateSystemButtons();

    void btnAttachClick();
    void btnAttachFormClick();
    void btnClearClick();
    void btnCopyClick();
    void btnCreateClick();
    void btnDeleteClick();
    void btnRenameClick();
    void btnLoadClick(int version); // 2000 or 1000
    void btnLangChangeClick();
    void btnSaveClick();
    void btnTransFormClick();
    void seDecimalPropertiesChange();
    // True when the window may close (asks about unsaved settings).
    bool FormCloseQuery();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    // The parts of the window, built by the constructor in this order.
    void AddTexts();                // the window's own texts
    QLayout *BuildSettingsColumn(); // language, price format, display, icons and exchange settings
    QGroupBox *BuildDatabaseGroup(); // "Базы данных": the files, the imports, the system buttons, the bars
    void BuildButtons();             // Сохранить, Закрыть
    void ConnectControls();

    // The caption with the attached database's path; shown again whenever the texts change, since
    // the translation gives the window its plain caption.
    void ShowCaption();
    bool captionShown_ = false;
    QString BasesFolder() const;
    QString BasePath(const QString &name) const;
    bool IsAttached(const QString &path) const;
    // A name for a database file asked in the input box; empty when none (the box was shown).
    QString AskBaseName();
    void Select(const QString &name);
    // A failed file action: its own sentence, then why it failed as far as that is known.
    void TellFileFailure(const char *id, const imports::BaseFileResult &result);
    // The attached database's path in the caption and beside "Подключенная база данных".
    void ShowAttached(const QString &stored);
    QString T(const char *id) const { return siLangRT.Text(QString::fromLatin1(id)); }
    bool closing_ = false;
};

int ShowBaseForm();
