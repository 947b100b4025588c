/*
 * Runs the product import from a dBase file. The import window picks the file, opens it with the
 * code page chosen in the settings dialog, passes it to imports::ImportDbfProducts and shows one
 * result row per record in a read-only grid. The path and the code-page setting live in
 * SystemSettings and are also saved as system values of the reference database through TMainData,
 * so the window and the dialog share them. TImportResultModel only holds the rows handed over
 * after an import and is refilled, never edited. The import's status chooses between a
 * database-failure error, a warning listing the faulty lines and a success message.
 */
#include "frmImportForm.h"

#include "base/unitAppPath.h"
#include "startup/dmMainData.h"
#include "startup/unitWindowProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Separator placed between the two parts of each error message.
const QString kLf = QStringLiteral("\n\r");

// The importer's texts are std::string, and QString::fromStdString reads them as UTF-8.
QString Q(const std::string &s) {
    return QString::fromStdString(s);
}

} // namespace

// --- The result list ---------------------------------------------------------------------------

void TImportResultModel::SetRows(std::vector<imports::DbfResultRow> rows) {
    // Wrapping the swap in begin/endResetModel makes the grid drop everything it cached, so it
    // does not read the old row count against the new vector.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TImportResultModel::rowCount(const QModelIndex &parent) const {
    // A flat table has no children, so any valid parent gets zero rows and zero columns.
    return parent.isValid() ? 0 : int(rows_.size());
}

int TImportResultModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant TImportResultModel::data(const QModelIndex &index, int role) const {
    // A row past the end of the vector yields an empty value instead of indexing out of range.
    if (!index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const imports::DbfResultRow &row = rows_[size_t(index.row())];
    // The colour does not depend on the column, so the whole line is red for a refused record,
    // orange for a warning and black otherwise.
    if (role == Qt::ForegroundRole) {
        if (row.isError == imports::kRefused)
            return QColor(255, 0, 0);
        if (row.isError == imports::kWarning)
            return QColor(250, 100, 0);
        return QColor(0, 0, 0);
    }
    // Only the display and edit roles carry values; every other role gets the view's defaults.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case colNum:
        return Q(row.num);
    case colTitle:
        return Q(row.title);
    case colState:
        return Q(row.state);
    case colIsError:
        // IS_ERROR is returned unconverted; the grid keeps this column hidden.
        return row.isError;
    default:
        return {};
    }
}

QVariant TImportResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The model's headers are the field names; the constructor sets readable captions on the grid
    // separately.
    static const char *const kNames[] = {"NUM", "TITLE", "STATE", "IS_ERROR"};
    // A section outside 0..3 gets an empty QVariant rather than reading past kNames.
    return section >= 0 && section < kColumns ? QString::fromLatin1(kNames[section]) : QVariant();
}

// --- The import window -----------------------------------------------------------------------------

TImportForm::TImportForm(QWidget *parent) : TSimpleForm(QStringLiteral("TImportForm"), parent) {
    // The messages below are fetched by id through siLangRT.Text when an error or a result is
    // shown.
    setWindowTitle(QStringLiteral("Импорт"));
    siLangRT.Add(
        {{"IDS_0", "Указаная папка не существует, либо неправильно указан путь."},
         {"IDS_1", "Необходимо произвести выгрузку базы товаров из 1С, либо указать другой путь к файлу"},
         {"IDS_2", "Указаный файл не существует, либо неправильно указан путь."},
         {"IDS_4", "Ошибка открытия файла экспорта!"},
         {"IDS_110", "Импорт товаров прошел успешно."},
         {"IDS_111", "Импорт товаров прошел с ошибками в строках:"},
         // A failure of the database: the whole file was rolled back.
         {"strDB_FAILED", "Ошибка записи в базу данных, товары не изменены: "}});
    auto *main = new QVBoxLayout(panMain);
    gbFile = new QGroupBox(QStringLiteral("Файл импорта"), panMain);
    gbFile->setObjectName(QStringLiteral("gbFile"));
    auto *fileRow = new QHBoxLayout(gbFile);
    auto *labFile = new QLabel(QStringLiteral("Файл:"), gbFile);
    labFile->setObjectName(QStringLiteral("labFile"));
    fileRow->addWidget(labFile);
    teImportDir = new QLineEdit(gbFile);
    teImportDir->setObjectName(QStringLiteral("teImportDir"));
    teImportDir->setAccessibleName(QStringLiteral("teImportDir"));
    // The path can be changed only through btnOpen, which also saves it.
    teImportDir->setReadOnly(true);
    fileRow->addWidget(teImportDir, 1);
    btnOpen = new QPushButton(QStringLiteral("Открыть"), gbFile);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    fileRow->addWidget(btnOpen);
    main->addWidget(gbFile);

    gbLog = new QGroupBox(QStringLiteral("Лог загрузки"), panMain);
    gbLog->setObjectName(QStringLiteral("gbLog"));
    auto *log = new QVBoxLayout(gbLog);
    grImportView = new grid::GridView(gbLog);
    grImportView->setObjectName(QStringLiteral("grImportView"));
    grImportView->SetModel(&vtImport);
    grImportView->SetColumnCaption(TImportResultModel::colNum, QStringLiteral("№"));
    grImportView->SetColumnCaption(TImportResultModel::colTitle, QStringLiteral("Наименование товара"));
    grImportView->SetColumnCaption(TImportResultModel::colState, QStringLiteral("Статус"));
    grImportView->SetColumnCaption(TImportResultModel::colIsError, QString()); // never shown
    grImportView->SetColumnVisible(TImportResultModel::colIsError, false);
    // No column, the hidden IS_ERROR included, can be shown, hidden or moved by the user.
    for (int c = 0; c < TImportResultModel::kColumns; ++c)
        grImportView->SetColumnCustomizable(c, false);
    grImportView->Table().setColumnWidth(TImportResultModel::colNum, 45);
    grImportView->Table().setColumnWidth(TImportResultModel::colTitle, 250);
    // The status column is made very wide so long status texts are not cut off.
    grImportView->Table().setColumnWidth(TImportResultModel::colState, 1000);
    grImportView->Table().setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting stays off, so the rows keep the order the import returned them in.
    grImportView->Table().setSortingEnabled(false);
    grImportView->Table().horizontalHeader()->setSectionsMovable(false);
    log->addWidget(grImportView, 1);
    pbImport = new QProgressBar(gbLog);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->setAccessibleName(QStringLiteral("pbImport"));
    log->addWidget(pbImport);
    main->addWidget(gbLog, 1);

    auto *buttons = new QHBoxLayout(panButton);
    btnLoad = new QPushButton(QStringLiteral("Загрузить"), panButton);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnOption = new QPushButton(QStringLiteral("Настройки"), panButton);
    btnOption->setObjectName(QStringLiteral("btnOption"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), panButton);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnOption);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    connect(btnOpen, &QPushButton::clicked, this, &TImportForm::btnOpenClick);
    connect(btnLoad, &QPushButton::clicked, this, &TImportForm::btnLoadClick);
    connect(btnOption, &QPushButton::clicked, this, &TImportForm::btnOptionClick);
    // Close ends the dialog with code 2, which differs from QDialog's Accepted (1) and Rejected
    // (0); ShowImportForm returns whatever RunModal gives back.
    connect(btnClose, &QPushButton::clicked, this, [this] { done(2); });
    resize(900, 600);
    FormCreate();
    teImportDir->setText(SystemSettings.IMPORTpath);
}

TImportForm::~TImportForm() {
    // Members such as vtImport are destroyed before the base QWidget deletes its child grid, so
    // the grid is detached from the model here first.
    grImportView->SetModel(nullptr);
}

void TImportForm::btnOpenClick() {
    dialogs::FileRequest request;
    // The file dialog starts in the folder of the saved path; with no saved path, or when that
    // folder is gone, it starts in the program's folder.
    const QString folder = QFileInfo(ProgramPath(SystemSettings.IMPORTpath)).absolutePath();
    request.folder = !SystemSettings.IMPORTpath.isEmpty() && QFileInfo(folder).isDir() ? folder : AppPath();
    const QString path = siLangRT.OpenFile(request);
    // A cancelled dialog returns an empty path and leaves the saved setting untouched.
    if (path.isEmpty())
        return;
    SystemSettings.IMPORTpath = path;
    // The path is always kept in memory, but it is written to the reference database's system
    // values only when a TMainData instance exists.
    if (TMainData *data = TMainData::Instance())
        data->SetSystemValue(QStringLiteral("IMPORTpath"), path, ckReference);
    teImportDir->setText(path);
}

void TImportForm::btnOptionClick() {
    ShowDBFSettingForm();
}

void TImportForm::btnLoadClick() {
    const QString path = ProgramPath(SystemSettings.IMPORTpath);
    const QFileInfo file(path);
    // The checks go from the folder to the file so the message says which one is missing, and both
    // add IDS_1. For example, a path whose folder is gone gives IDS_0, while an existing folder
    // without the file gives IDS_2.
    if (SystemSettings.IMPORTpath.isEmpty() || !QFileInfo(file.absolutePath()).isDir()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_0")) + kLf + siLangRT.Text(QStringLiteral("IDS_1")));
        return;
    }
    if (!file.isFile()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_2")) + kLf + siLangRT.Text(QStringLiteral("IDS_1")));
        return;
    }
    // The old result list is cleared before the file is opened, so a failed open leaves an empty
    // list rather than the previous rows.
    vtImport.SetRows({});
    imports::DbfTable table;
    // The code page comes from DBFcharset through CodePageOfSetting; for example, a setting of 1
    // reads the file as DOS 866.
    table.SetCodePage(CodePageOfSetting(SystemSettings.DBFcharset));
    table.SetTexts(DataModuleTexts());
    std::string why;
    // QFile::encodeName turns the path into the file system's local encoding for the importer's
    // std::string interface.
    if (!table.Open(QFile::encodeName(path).toStdString(), why)) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_4")) + kLf + Q(why));
        return;
    }
    TMainData *data = TMainData::Instance();
    imports::DbfImportOptions options;
    options.workMode = WorkMode;
    options.pluInsert = SystemSettings.PLUinsert;
    imports::DbfImportResult result;
    {
        // The progress object lives only in this block, so its destructor has run before the
        // results are shown.
        TWindowProgress progress(pbImport, nullptr, &siLangRT);
        result = imports::ImportDbfProducts(data->BaseConnect, table, options, DataModuleTexts(), progress);
    }
    pbImport->show(); // emptied, and still in its place
    vtImport.SetRows(std::move(result.rows));
    // The database status is checked first; the warning about faulty lines is shown only when the
    // write succeeded.
    if (!result.status.ok())
        siLangRT.Error(siLangRT.Text(QStringLiteral("strDB_FAILED")) + DatabaseFailureMessage(result.status));
    else if (!result.errorLines.empty())
        siLangRT.Warning(siLangRT.Text(QStringLiteral("IDS_111")) + Q(result.errorLines),
                         dialogs::Buttons::Ok);
    else
        siLangRT.Information(siLangRT.Text(QStringLiteral("IDS_110")));
}

// --- The code-page dialog ----------------------------------------------------------------------------

TDBFSettingForm::TDBFSettingForm(QWidget *parent) : TSimpleForm(QStringLiteral("TDBFSettingForm"), parent) {
    setWindowTitle(QStringLiteral("Настройки кодировки"));
    auto *main = new QVBoxLayout(panMain);
    rgCharset = new QGroupBox(QStringLiteral("Настройки"), panMain);
    rgCharset->setObjectName(QStringLiteral("rgCharset"));
    auto *items = new QVBoxLayout(rgCharset);
    // The radio buttons' ids in the group are their DBFcharset values 0, 1 and 2, so Value and
    // SetValue map straight onto the setting.
    rgCharsetItems = new QButtonGroup(this);
    const char *const kItems[] = {"Кодировка Windows", "Кодировка DOS", "Кодировка из заголовка файла"};
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(QString::fromUtf8(kItems[i]), rgCharset);
        item->setObjectName(QStringLiteral("rgCharsetItem%1").arg(i));
        rgCharsetItems->addButton(item, i);
        items->addWidget(item);
    }
    main->addWidget(rgCharset);
    auto *buttons = new QHBoxLayout(panButton);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), panButton);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExit = new QPushButton(QStringLiteral("Отменить"), panButton);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    // Save and Cancel end the dialog with Accepted and Rejected, which is what ShowDBFSettingForm
    // compares against.
    connect(btnSave, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnExit, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    FormCreate();
}

void TDBFSettingForm::SetValue(int value) {
    // An id with no button, such as a stored 5, leaves all three unchecked; Value then returns -1
    // from checkedId.
    if (QAbstractButton *b = rgCharsetItems->button(value))
        b->setChecked(true);
}

imports::CodePage CodePageOfSetting(int dbfCharset) {
    switch (dbfCharset) {
    case 1:
        return imports::CodePage::kDos866;
    case 2:
        return imports::CodePage::kUnknown; // the header decides
    // Any value other than 1 and 2, negative or unknown ones included, falls back to Windows-1251.
    default:
        return imports::CodePage::kWindows1251;
    }
}

int ShowImportForm() {
    TImportForm form;
    return TSimpleForm::RunModal(form);
}

int ShowDBFSettingForm() {
    TMainData *data = TMainData::Instance();
    int value = SystemSettings.DBFcharset;
    // When the reference database's stored value can be read, it replaces the in-memory one before
    // the dialog opens.
    if (data && data->GetSystemInt(QStringLiteral("DBFcharset"), value, ckReference))
        SystemSettings.DBFcharset = value;
    TDBFSettingForm form;
    form.SetValue(SystemSettings.DBFcharset);
    // The setting changes only on Accepted with a button checked; saving with nothing checked
    // (Value -1) keeps the old value.
    if (TSimpleForm::RunModal(form) == QDialog::Accepted && form.Value() >= 0) {
        SystemSettings.DBFcharset = form.Value();
        if (data)
            data->SetSystemInt(QStringLiteral("DBFcharset"), SystemSettings.DBFcharset, ckReference);
    }
    // Returns the setting in force after the dialog, whether it was changed or not.
    return SystemSettings.DBFcharset;
}
