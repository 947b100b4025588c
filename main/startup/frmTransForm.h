// The translation-mode dialog: translation mode on or off, the language file, the language shown,
// and the translation editor for the frames and data modules that have no window of their own.
#pragma once

#include "frmSimpleForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

class TTransForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TTransForm(QWidget *parent = nullptr);

    QCheckBox *chbTrans;
    QGroupBox *gbTrans;
    QLabel *labTransFile;
    QComboBox *sicbTrans;
    QPushButton *btnLoad, *btnLoadAll, *btnSaveAll;
    QGroupBox *gbTransFrame;
    QPushButton *btnTransLog, *btnTransPreveiw, *btnTransControl, *btnTransData, *btnTransVer2;
    QPushButton *btnClose;

    void FormCreate() override;
    void chbLangPropertiesChange();
    void btnLoadClick();
    void btnLoadAllClick();
    void btnSaveAllClick();
    // Opens the editor on a component that has no window of its own.
    void TranslateComponent(lang::Translator &component);
    // True when the dialog may close (asks about a changed language).
    bool FormCloseQuery();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    QString StartFolder() const;
    bool closing_ = false;
};
