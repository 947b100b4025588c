// "Импорт": the product import from the accounting system's dBase file into the attached user
// database, with its result list, and "Настройки кодировки", the choice of the file's code page.
#pragma once

#include "grid/gridview.h"
#include "imports/dbfImport.h"
#include "startup/frmSimpleForm.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

// The result list vtImport: one row per record, the columns NUM, TITLE, STATE and IS_ERROR (hidden
// in the grid); the text of a row is red for a refused record and orange for a warning.
class TImportResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colNum, colTitle, colState, colIsError, kColumns };
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<imports::DbfResultRow> rows);
    const std::vector<imports::DbfResultRow> &Rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<imports::DbfResultRow> rows_;
};

class TImportForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TImportForm(QWidget *parent = nullptr);
    ~TImportForm() override;

    QGroupBox *gbFile, *gbLog;
    QLineEdit *teImportDir;
    QPushButton *btnOpen, *btnLoad, *btnOption, *btnClose;
    grid::GridView *grImportView;
    QProgressBar *pbImport;
    TImportResultModel vtImport;

    void btnOpenClick();
    void btnLoadClick();
    void btnOptionClick();
};

class TDBFSettingForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TDBFSettingForm(QWidget *parent = nullptr);

    QGroupBox *rgCharset;
    QButtonGroup *rgCharsetItems;
    QPushButton *btnSave, *btnExit;

    int Value() const { return rgCharsetItems->checkedId(); }
    void SetValue(int value);
};

// The code page the import reads a file with: DBFcharset 0 Windows-1251, 1 DOS 866, 2 what the
// file's header names (Windows-1251 when it names none).
imports::CodePage CodePageOfSetting(int dbfCharset);

int ShowImportForm();
int ShowDBFSettingForm();
