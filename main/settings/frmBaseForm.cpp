/*
 * Settings dialog that edits the program-wide values in SystemSettings and manages the database
 * files in the BASES folder beside the program. The constructor builds and wires the widgets.
 * ShowBaseForm then runs FillLists before DisplaySettings, because DisplaySettings picks entries
 * from those lists, and it clears SettingsChanged after both. Edits of the setting controls only
 * raise SettingsChanged; ApplySettings writes them back, and a language change reopens the
 * databases, falling back to the old language. File buttons call the imports helpers and then
 * refill the list, attaching first passes a test connection, and closing through closeEvent or
 * done asks FormCloseQuery unless closing_ is already set.
 */
#include "frmBaseForm.h"

#include "base/unitAppPath.h"
#include "base/unitUtils.h"
#include "core/unitDataServices.h"
#include "core/unitSharedQueries.h"
#include "db/transaction.h"
#include "frmSystemForm.h"
#include "imports/accessDatabase.h"
#include "imports/baseFiles.h"
#include "imports/dmVer2.h"
#include "startup/dmMainData.h"
#include "startup/frmTransForm.h"
#include "startup/unitWindowProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Separates the parts of multi-part messages.
const QString kLf = QStringLiteral("\n\r");
const QChar kQuote = QLatin1Char('"');

// Converts a Qt path to the local 8-bit file-name encoding the imports helpers take; Q goes the
// other way, for plain std::string values, without file-name decoding.
std::string Local(const QString &path) {
    return QFile::encodeName(path).toStdString();
}
QString Q(const std::string &s) {
    return QString::fromStdString(s);
}

// Group and Button set objectName from the ASCII name and take the caption as UTF-8.
QGroupBox *Group(QWidget *parent, const char *name, const char *caption) {
    auto *g = new QGroupBox(QString::fromUtf8(caption), parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

QPushButton *Button(const char *name, const char *caption, QWidget *parent) {
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Used by btnLoadClick, which treats a null result as failure and shows the text left in why.
TBaseForm::OldDatabaseOpener TBaseForm::OpenOldDatabase = [](const std::string &path, std::string &why) {
    imports::AccessReaderOptions options;
    // The window repaints while the reading program works; what the operator does waits for it.
    options.whileWaiting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    return imports::OpenAccessDatabase(path, DataModuleTexts(), why, std::move(options));
};

// Only builds the widgets and connections; the lists and values are filled later by FillLists and
// DisplaySettings, as ShowBaseForm does.
TBaseForm::TBaseForm(QWidget *parent) : TSimpleForm(QStringLiteral("TBaseForm"), parent) {
    setWindowTitle(QStringLiteral("Настройки"));
    AddTexts();

    auto *main = new QVBoxLayout(panMain);
    auto *top = new QHBoxLayout;
    top->addLayout(BuildSettingsColumn());
    top->addWidget(BuildDatabaseGroup(), 1);
    main->addLayout(top, 1);
    BuildButtons();
    ConnectControls();
    resize(820, 520);
    FormCreate();
    // Text or language changes rebuild the title only after ShowCaption has run once, so until
    // then the title set above stays.
    const auto captionAgain = [this] {
        if (captionShown_)
            ShowCaption();
    };
    connect(&siLangRT.Owner(), &lang::Dispatcher::TextsChanged, this, captionAgain);
    connect(&siLangRT.Owner(), &lang::Dispatcher::LanguageChanged, this, captionAgain);
}

// Registers the default texts of the form's messages under the ids the handlers pass to T;
// messages are built by joining these with names, paths, quotes and kLf.
void TBaseForm::AddTexts() {
    siLangRT.Add({
        {"IDS_0", "Изменить язык программы?"},
        {"IDS_1", "Подключена база Пользовательская база данных для языка \""},
        {"IDS_2", "Невозможно изменить язык программы на \""},
        {"IDS_3", "Язык будет востановлен на \""},
        {"IDS_4", "Невозможно восстановить язык программы \""},
        {"IDS_5", "Перезапустите программу!"},
        {"IDS_6", "Настройки ("},
        {"IDS_9", "Базу данных уже подключена!"},
        {"IDS_12", "Пользовательскую базу данных \""},
        {"IDS_13", "Ошибка №2!!! Невозможно подключиться к проверенной Базе данных!!!"},
        {"IDS_16", "База данных подключена!"},
        {"IDS_17", "База данных не подключена!"},
        {"IDS_18", "Необходимо выбрать Базу данных!"},
        {"IDS_21", "Внимание! База данных \""},
        {"IDS_22", "\" будет ПОЛНОСТЬЮ очищена!"},
        {"IDS_23", "Продолжить действие?"},
        {"IDS_24", "Вы уверены?"},
        {"IDS_25", "База данных очищена!"},
        {"IDS_28", "Введите название новой Базы данных"},
        {"IDS_29", "Название"},
        {"IDS_30", "Необходимо ввести название новой Базы данных!"},
        {"IDS_32", "База данных с таким наименованием уже существует!"},
        {"IDS_33", "База данных скопирована."},
        {"IDS_34", "Невозможно скопировать Базу данных!"},
        {"IDS_39", "Базы данных с таким наименованием уже существует!"},
        {"IDS_41", "База данных создана."},
        {"IDS_42", "Подключить созданую базу данных \""},
        {"IDS_43", "Невозможно создать Базу данных!"},
        {"IDS_46", "Невозможно удалить подключенную Базу данных!"},
        {"IDS_47", "Вы уверены, что хотите удалить данную Базу данных \""},
        {"IDS_48", "База данных удалена."},
        {"IDS_49", "Невозможно удалить Базу данных!"},
        {"IDS_51", "Внимание! Перед загрузкой ВСЯ база данных будет очищена!"},
        {"IDS_54", "Сеанс загрузки базы данных прошел успешно!"},
        {"IDS_55", "Сеанс загрузки базы данных прошел с ошибками!"},
        {"IDS_56", "Необходимо выбрать базу данных!"},
        {"IDS_58", "Невозможно переименовать подключенную Базу данных!"},
        {"IDS_63", "База данных переименована."},
        {"IDS_64", "Невозможно переименовать Базу данных!"},
        {"IDS_65", "Изменения сохранены!"},
        {"IDS_66", "Настройки были изменены!"},
        {"IDS_67", "Сохранить изменения перед выходом?"},
        // The file dialogs of attaching and of the imports: database files first.
        {"strBASE_FILTER", "Базы данных|*.mdb;*.MDB|Все файлы|*"},
        // Names of database files, and the sources an import refuses.
        {"strBAD_NAME",
         "Название Базы данных должно быть именем файла: без символов / \\ : * ? \" < > |, без "
         "управляющих символов, не начинаться с точки и занимать не больше 251 байта (125 русских "
         "букв)!"},
        // Why a file action failed, told after its own sentence.
        {"strWHY_READ_ONLY", "Папка баз данных или файл доступны только для чтения."},
        {"strWHY_DISK_FULL", "На диске нет свободного места."},
        {"strWHY_NAME_TOO_LONG", "Имя файла слишком длинное для файловой системы."},
        {"strWHY_NOT_REGULAR", "Это не обычный файл (канал, устройство или папка)."},
        {"strWHY_NOT_A_DATABASE", "Файл не является базой данных программы."},
        {"strWHY_MISSING", "Файл не найден: "},
        {"strWHY_SYSTEM", "Причина: "},
        {"strSOURCE_IN_USE", "Эта база данных открыта программой и не может быть источником загрузки!"},
        {"strSOURCE_NOT_READ", "Невозможно открыть базу данных \""},
        {"strCLEAR_FAILED", "Невозможно очистить Базу данных, она оставлена без изменений: "},
    });
}

// Builds the left column of setting groups, keeping each control that holds a setting in a member
// so DisplaySettings and ApplySettings can reach it.
QLayout *TBaseForm::BuildSettingsColumn() {
    auto *left = new QVBoxLayout;
    auto *gLang = Group(panMain, "gbLang", "Настройки языка");
    auto *lLang = new QHBoxLayout(gLang);
    auto *labLang = new QLabel(QStringLiteral("Язык программы:"), gLang);
    labLang->setObjectName(QStringLiteral("labLang"));
    lLang->addWidget(labLang);
    icbTrans = new QComboBox(gLang);
    icbTrans->setObjectName(QStringLiteral("icbTrans"));
    icbTrans->setAccessibleName(QStringLiteral("icbTrans"));
    lLang->addWidget(icbTrans, 1);
    btnLangChange = Button("btnLangChange", "Применить", gLang);
    lLang->addWidget(btnLangChange);
    left->addWidget(gLang);

    auto *gPrice = Group(panMain, "gbPrice", "Настройки форматы цены");
    auto *lPrice = new QHBoxLayout(gPrice);
    auto *labDecimal = new QLabel(QStringLiteral("Количество десятичных знаков:"), gPrice);
    labDecimal->setObjectName(QStringLiteral("labDecimal"));
    lPrice->addWidget(labDecimal);
    seDecimal = new QSpinBox(gPrice);
    seDecimal->setObjectName(QStringLiteral("seDecimal"));
    seDecimal->setAccessibleName(QStringLiteral("seDecimal"));
    // Price decimals are limited to 0–3 here; setValue in DisplaySettings clamps a stored value
    // outside that range.
    seDecimal->setRange(0, 3);
    lPrice->addWidget(seDecimal);
    left->addWidget(gPrice);

    auto *gShow = Group(panMain, "gbShow", "Настройки отображения");
    auto *lShow = new QHBoxLayout(gShow);
    chbShow = new QCheckBox(QStringLiteral("Показывать прогресс при отображении:"), gShow);
    chbShow->setObjectName(QStringLiteral("chbShow"));
    lShow->addWidget(chbShow);
    left->addWidget(gShow);

    auto *gGui = Group(panMain, "gbGUI", "Настройка интерфейса");
    auto *lGui = new QHBoxLayout(gGui);
    auto *labGui = new QLabel(QStringLiteral("Иконки:"), gGui);
    labGui->setObjectName(QStringLiteral("labGUI"));
    lGui->addWidget(labGui);
    cbGUI = new QComboBox(gGui);
    cbGUI->setObjectName(QStringLiteral("cbGUI"));
    cbGUI->setAccessibleName(QStringLiteral("cbGUI"));
    lGui->addWidget(cbGUI, 1);
    left->addWidget(gGui);

    auto *gExchange = Group(panMain, "gbExchange", "Настройки обмена данными");
    auto *lExchange = new QHBoxLayout(gExchange);
    chbLogClear = new QCheckBox(QStringLiteral("Очищать итоги в весах после выгрузки:"), gExchange);
    chbLogClear->setObjectName(QStringLiteral("chbLogClear"));
    lExchange->addWidget(chbLogClear);
    left->addWidget(gExchange);
    left->addStretch();
    return left;
}

// Builds the database group: the attached path, the file list with its action buttons, the load
// and clear buttons, the system panel and two progress bars.
QGroupBox *TBaseForm::BuildDatabaseGroup() {
    auto *gBases = Group(panMain, "gbBases", "Базы данных");
    auto *lBases = new QVBoxLayout(gBases);
    auto *labAttached = new QLabel(QStringLiteral("Подключенная база данных:"), gBases);
    labAttached->setObjectName(QStringLiteral("labAttached"));
    lBases->addWidget(labAttached);
    labBaseName = new QLabel(gBases);
    labBaseName->setObjectName(QStringLiteral("labBaseName"));
    labBaseName->setAccessibleName(QStringLiteral("labBaseName"));
    labBaseName->setProperty("noTranslate", true);
    lBases->addWidget(labBaseName);
    auto *gFiles = new QGroupBox(QStringLiteral("Управление базами данных"), gBases);
    gFiles->setObjectName(QStringLiteral("gbFiles"));
    auto *lFiles = new QHBoxLayout(gFiles);
    lbFiles = new QListWidget(gFiles);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setAccessibleName(QStringLiteral("lbFiles"));
    // Sorted so the order does not depend on the folder listing; Select looks items up by exact
    // text.
    lbFiles->setSortingEnabled(true);
    lFiles->addWidget(lbFiles, 1);
    auto *fileButtons = new QVBoxLayout;
    btnAttach = Button("btnAttach", "Подключить", gFiles);
    btnCopy = Button("btnCopy", "Копировать", gFiles);
    btnRename = Button("btnRename", "Переименовать", gFiles);
    btnDelete = Button("btnDelete", "Удалить", gFiles);
    btnCreate = Button("btnCreate", "Создать", gFiles);
    btnAttachForm = Button("btnAttachForm", "Подключить из...", gFiles);
    for (QPushButton *b : {btnAttach, btnCopy, btnRename, btnDelete, btnCreate, btnAttachForm})
        fileButtons->addWidget(b);
    fileButtons->addStretch();
    lFiles->addLayout(fileButtons);
    lBases->addWidget(gFiles, 1);
    btnLoad2 = Button("btnLoad2", "Загрузка из базы версии 2.0", gBases);
    btnLoad1 = Button("btnLoad1", "Загрузка из базы версии 1.0", gBases);
    btnClear = Button("btnClear", "Очистить", gBases);
    auto *loads = new QHBoxLayout;
    for (QPushButton *b : {btnLoad2, btnLoad1, btnClear})
        loads->addWidget(b);
    lBases->addLayout(loads);
    panSystem = new QWidget(gBases);
    panSystem->setObjectName(QStringLiteral("panSystem"));
    auto *lSystem = new QHBoxLayout(panSystem);
    lSystem->setContentsMargins(0, 0, 0, 0);
    btnSystem = Button("btnSystem", "Системные переменные", panSystem);
    btnSysText = Button("btnSysText", "Текста базы данных", panSystem);
    btnTransForm = Button("btnTransForm", "Перевод", panSystem);
    for (QPushButton *b : {btnSystem, btnSysText, btnTransForm})
        lSystem->addWidget(b);
    // Stays hidden unless ShowBaseForm shows it in WorkMode 1000.
    panSystem->hide();
    lBases->addWidget(panSystem);
    pbProc = new QProgressBar(gBases);
    pbProc->setObjectName(QStringLiteral("pbProc"));
    pbTotal = new QProgressBar(gBases);
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    // Both bars stay hidden until btnLoadClick hands them to TWindowProgress.
    for (QProgressBar *b : {pbProc, pbTotal}) {
        b->setAccessibleName(b->objectName());
        b->hide();
        lBases->addWidget(b);
    }
    return gBases;
}

void TBaseForm::BuildButtons() {
    auto *buttons = new QHBoxLayout(panButton);
    btnSave = Button("btnSave", "Сохранить", panButton);
    btnClose = Button("btnClose", "Закрыть", panButton);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
}

// All four setting controls feed seDecimalPropertiesChange, which only raises SettingsChanged;
// nothing is applied until Save, Apply or close.
void TBaseForm::ConnectControls() {
    connect(btnAttach, &QPushButton::clicked, this, &TBaseForm::btnAttachClick);
    // A double click attaches through the same path as the button, using the current selection.
    connect(lbFiles, &QListWidget::itemDoubleClicked, this, &TBaseForm::btnAttachClick);
    connect(btnAttachForm, &QPushButton::clicked, this, &TBaseForm::btnAttachFormClick);
    connect(btnClear, &QPushButton::clicked, this, &TBaseForm::btnClearClick);
    connect(btnCopy, &QPushButton::clicked, this, &TBaseForm::btnCopyClick);
    connect(btnCreate, &QPushButton::clicked, this, &TBaseForm::btnCreateClick);
    connect(btnDelete, &QPushButton::clicked, this, &TBaseForm::btnDeleteClick);
    connect(btnRename, &QPushButton::clicked, this, &TBaseForm::btnRenameClick);
    // The number picks the importer in btnLoadClick: 2000 runs LoadBase20 and any other value runs
    // LoadBase10.
    connect(btnLoad2, &QPushButton::clicked, this, [this] { btnLoadClick(2000); });
    connect(btnLoad1, &QPushButton::clicked, this, [this] { btnLoadClick(1000); });
    connect(btnLangChange, &QPushButton::clicked, this, &TBaseForm::btnLangChangeClick);
    connect(btnSave, &QPushButton::clicked, this, &TBaseForm::btnSaveClick);
    connect(btnSystem, &QPushButton::clicked, this, [] { ShowSystemForm(); });
    connect(btnSysText, &QPushButton::clicked, this, [] { ShowSysTextForm(); });
    connect(btnTransForm, &QPushButton::clicked, this, &TBaseForm::btnTransFormClick);
    // Close goes through the overridden done, so unsaved changes are asked about.
    connect(btnClose, &QPushButton::clicked, this, [this] { done(2); });
    connect(seDecimal, &QSpinBox::valueChanged, this, &TBaseForm::seDecimalPropertiesChange);
    connect(chbShow, &QCheckBox::toggled, this, &TBaseForm::seDecimalPropertiesChange);
    connect(chbLogClear, &QCheckBox::toggled, this, &TBaseForm::seDecimalPropertiesChange);
    connect(cbGUI, &QComboBox::currentTextChanged, this, &TBaseForm::seDecimalPropertiesChange);
}

// The title is IDS_6, then the attached path as resolved on this machine, then a closing
// parenthesis. captionShown_ lets later text changes rebuild it.
void TBaseForm::ShowCaption() {
    setWindowTitle(T("IDS_6") + ProgramPath(SystemSettings.BASEfile) + QLatin1Char(')'));
    captionShown_ = true;
}

QString TBaseForm::BasesFolder() const {
    return AppPath() + QStringLiteral("BASES");
}

// Builds the path of a named base in BASES through the imports helper, converting to and from the
// local file-name encoding.
QString TBaseForm::BasePath(const QString &name) const {
    return Q(imports::BaseFilePath(Local(BasesFolder()), name.toStdString()));
}

// Compares by file identity with SameFile, so different spellings of one file match; the result is
// false when there is no main data or nothing is open.
bool TBaseForm::IsAttached(const QString &path) const {
    const TMainData *data = TMainData::Instance();
    return data && data->BaseConnect.IsOpen() &&
           imports::SameFile(data->BaseConnect.Path(), Local(ProgramPath(path)));
}

// Languages come from LANGUAGE/, each with its flag image when picture is not negative. The
// built-in language is put first if the folder does not list it, so it can always be chosen.
void TBaseForm::FillLists() {
    TMainData *data = TMainData::Instance();
    icbTrans->clear();
    QList<TMainData::LanguageItem> items;
    if (data && data->ListLanguages(AppPath() + QStringLiteral("LANGUAGE/"), items))
        for (const auto &item : items) {
            const QImage flag = item.picture >= 0 ? data->ilFlag.value(item.picture) : QImage();
            icbTrans->addItem(QIcon(QPixmap::fromImage(flag)), item.description, item.value);
        }
    if (icbTrans->findData(QString(kBuiltInLanguage)) < 0)
        icbTrans->insertItem(0, kBuiltInLanguage, QString(kBuiltInLanguage));
    // Icon sets are the names found under PIC/, with Classic added when absent and the list sorted
    // ignoring case.
    QStringList sets = ListFiles(AppPath() + QStringLiteral("PIC/"), QString(), true);
    if (!sets.contains(QStringLiteral("Classic"), Qt::CaseInsensitive))
        sets << QStringLiteral("Classic");
    sets.sort(Qt::CaseInsensitive);
    // Blocked so that clearing and refilling does not fire currentTextChanged and raise
    // SettingsChanged.
    const QSignalBlocker block(cbGUI);
    cbGUI->clear();
    cbGUI->addItems(sets);
    RefillFiles();
}

// Reloads from the folder, which drops any selection; the file actions call it afterwards so the
// list matches the disk.
void TBaseForm::RefillFiles() {
    lbFiles->clear();
    lbFiles->addItems(ListMdbFiles(BasesFolder() + QLatin1Char('/')));
}

void TBaseForm::Select(const QString &name) {
    const auto found = lbFiles->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        lbFiles->setCurrentItem(found.front());
}

// Empty unless the current item is also selected, so a current but deselected item counts as no
// choice.
QString TBaseForm::SelectedBaseName() const {
    const QListWidgetItem *item = lbFiles->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// The setting keeps the form it was stored in (".\BASES\Taleko.mdb" in a shipped reference database);
// the operator sees the file it names on this machine.
void TBaseForm::ShowAttached(const QString &stored) {
    labBaseName->setText(ProgramPath(stored));
    ShowCaption();
}

// Reloads the settings from the reference database, then shows them with signals blocked so that
// nothing here marks the form changed.
void TBaseForm::DisplaySettings() {
    if (TMainData *data = TMainData::Instance())
        data->LoadSettings(ckReference);
    const QSignalBlocker b1(seDecimal), b2(chbShow), b3(chbLogClear), b4(cbGUI);
    ShowAttached(SystemSettings.BASEfile);
    seDecimal->setValue(SystemSettings.PRICEdecimal);
    chbShow->setChecked(SystemSettings.SHOWprogress == 1);
    chbLogClear->setChecked(SystemSettings.LOGclear == 1);
    // A stored icon set no longer on disk is added to the list, so it stays shown and is saved
    // back unchanged.
    int set = cbGUI->findText(SystemSettings.SHOWpic, Qt::MatchFixedString);
    if (set < 0) {
        cbGUI->addItem(SystemSettings.SHOWpic);
        set = cbGUI->count() - 1;
    }
    cbGUI->setCurrentIndex(set);
    // findData gives -1 when the current language is not listed, leaving nothing selected;
    // ApplySettings and FormCloseQuery then take the empty choice as no language change.
    icbTrans->setCurrentIndex(icbTrans->findData(LanguageCode));
    SettingsChanged = false;
}

// Writes the controls into SystemSettings, loads the chosen icon set and saves to the reference
// database before looking at the language, so these settings are kept whatever follows. Returns
// false only when neither the new nor the old language's databases open, after asking the
// application to exit with code 1.
bool TBaseForm::ApplySettings() {
    TMainData *data = TMainData::Instance();
    SystemSettings.PRICEdecimal = seDecimal->value();
    SystemSettings.SHOWprogress = chbShow->isChecked() ? 1 : 0;
    SystemSettings.LOGclear = chbLogClear->isChecked() ? 1 : 0;
    SystemSettings.SHOWpic = cbGUI->currentText();
    data->LoadPictureSet(SystemSettings.SHOWpic);
    {
        const QSignalBlocker block(cbGUI);
        cbGUI->setCurrentText(SystemSettings.SHOWpic);
    }
    data->SaveSettings(ckReference);
    const QString chosen = icbTrans->currentData().toString();
    if (chosen.isEmpty() || chosen == LanguageCode) {
        SettingsChanged = false;
        return true;
    }
    // Declining the language change still returns true, since the other settings are already
    // saved.
    if (siLangRT.Confirm(T("IDS_0")) != dialogs::Answer::Yes) {
        SettingsChanged = false;
        return true;
    }
    const QString old = LanguageCode;
    LanguageCode = chosen;
    // On success DisplaySettings re-reads every value from the newly opened databases before the
    // attached path is reported.
    if (data->OpenDatabases(chosen, false)) {
        DisplaySettings();
        siLangRT.Information(T("IDS_1") + chosen + kQuote + kLf + kQuote +
                             ProgramPath(SystemSettings.BASEfile) + kQuote);
        SettingsChanged = false;
        return true;
    }
    // Restored first, so LanguageCode again names the language whose databases the fallback opens.
    LanguageCode = old;
    siLangRT.Error(T("IDS_2") + chosen + kQuote + kLf + T("IDS_3") + old + kQuote);
    if (data->OpenDatabases(old, false)) {
        DisplaySettings();
        SettingsChanged = false;
        return true;
    }
    siLangRT.Error(T("IDS_4") + old + kQuote + kLf + T("IDS_5"));
    QCoreApplication::exit(1);
    return false;
}

// Checks the file on the TryConnect test connection first: it must open and report a BASEver and
// BASEtype that CheckBaseVersion accepts, and TryConnect is closed before and after either way.
// Only then is a separate work connection opened and moved into BaseConnect, so a failure at
// either stage leaves the attached database in use.
void TBaseForm::AttachBase(const QString &path, const QString &name) {
    TMainData *data = TMainData::Instance();
    // The attached database is known by the file it is, not by the text of its path.
    if (IsAttached(path)) {
        siLangRT.Error(T("IDS_9"));
        return;
    }
    const QString password = DatabasePassword();
    data->CloseConnection(data->TryConnect);
    bool accepted =
        data->OpenJetDatabase(data->TryConnect, path, password, kQuote + name + kQuote, false, path);
    if (accepted) {
        QString version;
        int type = 0;
        accepted = data->GetSystemValue(QStringLiteral("BASEver"), version, ckTest) &&
                   data->GetSystemInt(QStringLiteral("BASEtype"), type, ckTest) &&
                   data->CheckBaseVersion(version, type, 2, T("IDS_12") + name + kQuote);
    }
    data->CloseConnection(data->TryConnect);
    if (!accepted) {
        siLangRT.Error(T("IDS_17"));
        UpdateSystemButtons();
        return;
    }
    // The working database is replaced only once the new one is open.
    db::Connection work;
    if (!data->OpenJetDatabase(work, path, password, kQuote + name + kQuote, true, path)) {
        dialogs::Box box;
        box.text = T("IDS_13");
        dialogs::Dialogs::Current().Message(box);
        return;
    }
    // The path is stored in SystemSettings and, as BASEfile, in the reference database; the label
    // and title follow it.
    data->BaseConnect = std::move(work);
    SystemSettings.BASEfile = path;
    ShowAttached(path);
    data->SetSystemValue(QStringLiteral("BASEfile"), path, ckReference);
    siLangRT.Information(T("IDS_16"));
    UpdateSystemButtons();
}

// Attaches the selected list entry, using its file name in messages.
void TBaseForm::btnAttachClick() {
    const QString name = SelectedBaseName();
    if (name.isEmpty()) {
        siLangRT.Error(T("IDS_18"));
        return;
    }
    AttachBase(BasePath(name), name);
}

// Attaches any file chosen in a dialog that opens in BASES, with the full path doubling as its
// display name. A cancelled dialog returns an empty path and nothing happens.
void TBaseForm::btnAttachFormClick() {
    dialogs::FileRequest request;
    request.folder = BasesFolder();
    request.filter = T("strBASE_FILTER");
    const QString path = siLangRT.OpenFile(request);
    if (path.isEmpty())
        return;
    if (IsAttached(path)) {
        siLangRT.Error(T("IDS_9"));
        return;
    }
    AttachBase(path, path);
}

// Shows the action's own message, then on a new line the reason. Error kinds with their own
// wording come first; otherwise the cause decides, and an unknown cause shows the system reason
// when there is one. With no reason text, only the action's message is shown.
void TBaseForm::TellFileFailure(const char *id, const imports::BaseFileResult &result) {
    QString why;
    switch (result.error) {
    case imports::BaseFileError::kExists:
        why = T("IDS_32");
        break;
    case imports::BaseFileError::kMissing:
        // The missing file's name is decoded as a file name, while an unknown system reason below
        // is decoded as local 8-bit text.
        why = T("strWHY_MISSING") + QFile::decodeName(result.reason.c_str());
        break;
    case imports::BaseFileError::kBadName:
        why = T("strBAD_NAME");
        break;
    default:
        switch (result.cause) {
        case imports::BaseFileCause::kReadOnly:
            why = T("strWHY_READ_ONLY");
            break;
        case imports::BaseFileCause::kDiskFull:
            why = T("strWHY_DISK_FULL");
            break;
        case imports::BaseFileCause::kNameTooLong:
            why = T("strWHY_NAME_TOO_LONG");
            break;
        case imports::BaseFileCause::kNotRegular:
            why = T("strWHY_NOT_REGULAR");
            break;
        case imports::BaseFileCause::kNotADatabase:
            why = T("strWHY_NOT_A_DATABASE");
            break;
        case imports::BaseFileCause::kUnknown:
            if (!result.reason.empty())
                why = T("strWHY_SYSTEM") + QString::fromLocal8Bit(result.reason.c_str());
            break;
        }
    }
    siLangRT.Error(why.isEmpty() ? T(id) : T(id) + kLf + why);
}

// Trims the input and refuses an empty or invalid file name with a message; callers stop on the
// empty result.
QString TBaseForm::AskBaseName() {
    const QString name = dialogs::Dialogs::Current().Input(T("IDS_28"), T("IDS_29"), QString()).trimmed();
    if (name.isEmpty()) {
        siLangRT.Error(T("IDS_30"));
        return {};
    }
    if (!imports::IsValidBaseName(name.toStdString())) {
        siLangRT.Error(T("strBAD_NAME"));
        return {};
    }
    return name;
}

// Creates the named base by copying the current language's empty user base into BASES, creating
// the folder first if it is missing. An existing name gets its own message.
void TBaseForm::btnCreateClick() {
    const QString name = AskBaseName();
    if (name.isEmpty())
        return;
    QDir().mkpath(BasesFolder());
    const imports::BaseFileResult r =
        imports::CreateBase(Local(EmptyUserBase(LanguageCode)), Local(BasesFolder()), name.toStdString(),
                            DatabasePassword().toStdString());
    if (r.error == imports::BaseFileError::kExists) {
        siLangRT.Error(T("IDS_39"));
        return;
    }
    if (!r.ok()) {
        TellFileFailure("IDS_43", r);
        return;
    }
    RefillFiles();
    siLangRT.Information(T("IDS_41"));
    // Attaching reuses btnAttachClick, so the new entry is made current first, since
    // btnAttachClick reads the selection.
    if (siLangRT.Confirm(T("IDS_42") + name + kQuote + QLatin1Char('?')) == dialogs::Answer::Yes) {
        Select(name);
        btnAttachClick();
    }
}

// Copies the selected base under a new name, passing the working connection and the password to
// CopyBase. The list is refilled whatever the outcome.
void TBaseForm::btnCopyClick() {
    const QString source = SelectedBaseName();
    if (source.isEmpty()) {
        siLangRT.Error(T("IDS_18"));
        return;
    }
    const QString name = AskBaseName();
    if (name.isEmpty())
        return;
    const imports::BaseFileResult r =
        imports::CopyBase(Local(BasePath(source)), Local(BasesFolder()), name.toStdString(),
                          TMainData::Instance()->BaseConnect, DatabasePassword().toStdString());
    if (r.error == imports::BaseFileError::kExists)
        siLangRT.Error(T("IDS_32"));
    else if (r.ok())
        siLangRT.Information(T("IDS_33"));
    else
        TellFileFailure("IDS_34", r);
    RefillFiles();
}

// Refuses the attached base before asking for a name; RenameBase can still report it as attached,
// which gets the same message.
void TBaseForm::btnRenameClick() {
    const QString source = SelectedBaseName();
    if (source.isEmpty()) {
        siLangRT.Error(T("IDS_56"));
        return;
    }
    if (IsAttached(BasePath(source))) {
        siLangRT.Error(T("IDS_58"));
        return;
    }
    const QString name = AskBaseName();
    if (name.isEmpty())
        return;
    const imports::BaseFileResult r = imports::RenameBase(
        Local(BasesFolder()), source.toStdString(), name.toStdString(), TMainData::Instance()->BaseConnect);
    if (r.ok())
        siLangRT.Information(T("IDS_63"));
    else if (r.error == imports::BaseFileError::kAttached)
        siLangRT.Error(T("IDS_58"));
    else
        TellFileFailure("IDS_64", r);
    RefillFiles();
}

// Same guards as renaming, plus a confirmation naming the base, before DeleteBase runs.
void TBaseForm::btnDeleteClick() {
    const QString name = SelectedBaseName();
    if (name.isEmpty()) {
        siLangRT.Error(T("IDS_18"));
        return;
    }
    if (IsAttached(BasePath(name))) {
        siLangRT.Error(T("IDS_46"));
        return;
    }
    if (siLangRT.Confirm(T("IDS_47") + name + kQuote + QLatin1Char('?')) != dialogs::Answer::Yes)
        return;
    const imports::BaseFileResult r =
        imports::DeleteBase(Local(BasesFolder()), name.toStdString(), TMainData::Instance()->BaseConnect);
    if (r.ok())
        siLangRT.Information(T("IDS_48"));
    else if (r.error == imports::BaseFileError::kAttached)
        siLangRT.Error(T("IDS_46"));
    else
        TellFileFailure("IDS_49", r);
    RefillFiles();
}

// Asks twice, then runs ClearAllData, cmdDeleteConf and cmdDeleteLog on the attached base inside
// one transaction. Each step runs only if every step before it succeeded, and Commit is reached
// only when all did.
void TBaseForm::btnClearClick() {
    if (siLangRT.Confirm(T("IDS_21") + ProgramPath(SystemSettings.BASEfile) + T("IDS_22") + kLf +
                         T("IDS_23")) != dialogs::Answer::Yes ||
        siLangRT.Confirm(T("IDS_24")) != dialogs::Answer::Yes)
        return;
    TMainData *data = TMainData::Instance();
    db::Connection &conn = data->BaseConnect;
    // Clearing, the scales and the totals go together or not at all.
    db::Transaction transaction(conn);
    db::Status s = transaction.status();
    if (s.ok())
        s = core::ClearAllData(conn, data->Msg("strEMPTY_SHE").toStdString(),
                               data->Msg("strEMPTY_HE").toStdString());
    if (s.ok())
        s = core::cmdDeleteConf(conn);
    if (s.ok())
        s = core::cmdDeleteLog(conn);
    if (s.ok())
        s = transaction.Commit();
    // Any failure, the commit included, is shown with its cause, and the success message is
    // skipped.
    if (!s.ok()) {
        siLangRT.Error(T("strCLEAR_FAILED") + DatabaseFailureMessage(s));
        return;
    }
    siLangRT.Information(T("IDS_25"));
}

// Imports an old database into the attached one. The file is refused if it is the attached base,
// the reference data connection, or a Data.mdb or Default.mdb in DATA/ or in any language folder.
// It is then opened before the operator is asked, so an unreadable file is reported without asking
// for a confirmation.
void TBaseForm::btnLoadClick(int version) {
    dialogs::FileRequest request;
    request.folder = AppPath();
    request.filter = T("strBASE_FILTER");
    const QString path = siLangRT.OpenFile(request);
    if (path.isEmpty())
        return;
    TMainData *data = TMainData::Instance();
    // The attached database and the reference databases are never a source: the import would empty
    // what it reads.
    const std::string local = Local(path);
    bool inUse = imports::SameFile(data->BaseConnect.Path(), local) ||
                 imports::SameFile(data->DataConnect.Path(), local);
    // The folders checked are DATA/ followed by each subfolder of LANGUAGE/, each ending in a
    // slash.
    for (const QString &folder : QStringList{AppPath() + QStringLiteral("DATA/")} + [] {
             QStringList out;
             for (const QString &l : ListFiles(AppPath() + QStringLiteral("LANGUAGE/"), QString(), true))
                 out << AppPath() + QStringLiteral("LANGUAGE/") + l + QLatin1Char('/');
             return out;
         }())
        for (const char *file : {"Data.mdb", "Default.mdb"})
            inUse = inUse || imports::SameFile(Local(folder + QString::fromLatin1(file)), local);
    if (inUse) {
        siLangRT.Error(T("strSOURCE_IN_USE"));
        return;
    }
    std::string why;
    std::unique_ptr<imports::OldDatabase> source = OpenOldDatabase(local, why);
    if (!source) {
        siLangRT.Error(T("strSOURCE_NOT_READ") + path + kQuote + kLf + Q(why));
        return;
    }
    if (siLangRT.Confirm(T("IDS_51") + kLf + T("IDS_23")) != dialogs::Answer::Yes ||
        siLangRT.Confirm(T("IDS_24")) != dialogs::Answer::Yes)
        return;
    // The progress display and the importer live only inside this block, so both are gone before
    // the result is shown.
    bool ok = false;
    {
        TWindowProgress progress(pbProc, pbTotal, &siLangRT);
        imports::TVer2 ver2(data->BaseConnect, WorkMode, DataModuleTexts(), progress);
        ok = version == 2000 ? ver2.LoadBase20(*source) : ver2.LoadBase10(*source);
    }
    if (ok)
        siLangRT.Information(T("IDS_54"));
    else
        siLangRT.Error(T("IDS_55"));
    update();
}

// Applies every setting, not only the language.
void TBaseForm::btnLangChangeClick() {
    ApplySettings();
}

void TBaseForm::btnSaveClick() {
    if (ApplySettings())
        siLangRT.Information(T("IDS_65"));
}

// The translation form is closed and destroyed before FormCreate runs again.
void TBaseForm::btnTransFormClick() {
    {
        TTransForm form(this);
        TSimpleForm::RunModal(form);
    }
    FormCreate();
}

void TBaseForm::seDecimalPropertiesChange() {
    SettingsChanged = true;
}

// Acts only in WorkMode 1000. The system, system-text, clear and version-2.0 load buttons are
// enabled only when the attached base reports BASEtype 1; missing main data or a failed read
// disables them.
void TBaseForm::UpdateSystemButtons() {
    if (WorkMode != 1000)
        return;
    int type = 0;
    TMainData *data = TMainData::Instance();
    const bool reference = data && data->GetSystemInt(QStringLiteral("BASEtype"), type, ckUser) && type == 1;
    for (QPushButton *b : {btnSystem, btnSysText, btnClear, btnLoad2})
        b->setEnabled(reference);
}

// There is nothing to ask when no setting control changed and the language choice is empty or
// current. Otherwise Yes applies and closes only if that succeeds, No closes and discards the
// edits, and Cancel or any other answer keeps the form open.
bool TBaseForm::FormCloseQuery() {
    const QString chosen = icbTrans->currentData().toString();
    if (!SettingsChanged && (chosen.isEmpty() || chosen == LanguageCode))
        return true;
    switch (siLangRT.Confirm(T("IDS_66") + kLf + T("IDS_67"), dialogs::Buttons::YesNoCancel)) {
    case dialogs::Answer::Yes:
        return ApplySettings();
    case dialogs::Answer::No:
        return true;
    default:
        return false;
    }
}

// Once done has set closing_, a later close event is accepted without asking again.
void TBaseForm::closeEvent(QCloseEvent *event) {
    if (closing_ || FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// closing_ is set before the base done, so a close event it may cause does not ask a second time;
// a refused query leaves the form open.
void TBaseForm::done(int result) {
    if (!closing_ && !FormCloseQuery())
        return;
    closing_ = true;
    TSimpleForm::done(result);
}

// Fills the lists before showing the settings, because DisplaySettings picks entries from them. In
// WorkMode 1000 the system panel is shown, and the file list with its attach, copy, delete,
// rename, create and version-1.0 load controls is disabled.
int ShowBaseForm() {
    TBaseForm form;
    form.FillLists();
    form.DisplaySettings();
    if (WorkMode == 1000) {
        form.UpdateSystemButtons();
        form.panSystem->show();
        for (QWidget *w :
             std::initializer_list<QWidget *>{form.btnAttach, form.btnCopy, form.btnDelete, form.btnRename,
                                              form.btnCreate, form.btnLoad1, form.lbFiles})
            w->setEnabled(false);
    }
    // Cleared last so that nothing done during setup counts as an edit.
    form.SettingsChanged = false;
    return TSimpleForm::RunModal(form);
}
