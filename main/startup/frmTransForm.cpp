/*
 * Builds the translation-mode dialog with fixed positions, then lets FormCreate bring its controls
 * in line with the shared TranslationMode, LanguageFile and the dispatcher's languages. The check
 * box switches translation mode and, when it is switched off with a file chosen, saves into that
 * file. Each frame button builds a local translator or takes one from the data module and passes
 * it to TranslateComponent, which reloads the language file before opening the editor. Both done()
 * and the close box go through FormCloseQuery, which may make the language chosen in the list the
 * active one.
 */
#include "frmTransForm.h"

#include "base/unitAppPath.h"
#include "dmMainData.h"
#include "fraControlFrameTexts.h"
#include "unitWindows.h"

#include <QCloseEvent>
#include <QFileInfo>

namespace {
const QString kLf = QStringLiteral("\n\r");
const QString kFilter = QStringLiteral("Файл перевода|*.sil");
} // namespace

TTransForm::TTransForm(QWidget *parent) : TSimpleForm(QStringLiteral("TTransForm"), parent) {
    setWindowTitle(QStringLiteral("Перевод"));
    setFixedSize(448, 480);
    chbTrans = new QCheckBox(QStringLiteral("Включить режим перевода"), panMain);
    chbTrans->setObjectName(QStringLiteral("chbTrans"));
    chbTrans->setGeometry(16, 30, 300, 20);

    gbTrans = new QGroupBox(QStringLiteral("Настройки перевода"), panMain);
    gbTrans->setObjectName(QStringLiteral("gbTrans"));
    gbTrans->setGeometry(8, 58, 432, 170);
    auto *labFile = new QLabel(QStringLiteral("Выбранный файл языка:"), gbTrans);
    labFile->setObjectName(QStringLiteral("labFile"));
    labFile->setGeometry(10, 20, 200, 16);
    labTransFile = new QLabel(gbTrans);
    labTransFile->setGeometry(10, 38, 412, 16);
    labTransFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *labLoaded = new QLabel(QStringLiteral("Загруженные переводы:"), gbTrans);
    labLoaded->setObjectName(QStringLiteral("labLoaded"));
    labLoaded->setGeometry(10, 62, 200, 16);
    sicbTrans = new QComboBox(gbTrans);
    sicbTrans->setObjectName(QStringLiteral("sicbTrans"));
    sicbTrans->setGeometry(10, 80, 250, 22);
    btnLoad = new QPushButton(QStringLiteral("Изменить"), gbTrans);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnLoad->setGeometry(270, 78, 150, 26);
    btnLoadAll = new QPushButton(QStringLiteral("Загрузить файл с переводом"), gbTrans);
    btnLoadAll->setObjectName(QStringLiteral("btnLoadAll"));
    btnLoadAll->setGeometry(10, 125, 200, 28);
    btnSaveAll = new QPushButton(QStringLiteral("Сохранить файл с переводом"), gbTrans);
    btnSaveAll->setObjectName(QStringLiteral("btnSaveAll"));
    btnSaveAll->setGeometry(220, 125, 200, 28);

    gbTransFrame = new QGroupBox(QStringLiteral("Перевод фреймов"), panMain);
    gbTransFrame->setObjectName(QStringLiteral("gbTransFrame"));
    gbTransFrame->setGeometry(8, 236, 432, 190);
    const struct {
        QPushButton **button;
        const char *name;
        const char *caption;
    } frames[] = {
        {&btnTransLog, "btnTransLog", "Перевод фрейма журнала"},
        {&btnTransPreveiw, "btnTransPreveiw", "Перевод фрейма просмотра"},
        {&btnTransControl, "btnTransControl", "Перевод фрейма управления таблицей"},
        {&btnTransData, "btnTransData", "Перевод основного дата модуля"},
        {&btnTransVer2, "btnTransVer2", "Перевод дата модуля загрузки 2.0"},
    };
    // Buttons are stacked 32 px apart from y 22, so the fifth starts at 22 + 4 * 32 = 150 and ends
    // at 178, inside the 190 px high group box.
    int y = 22;
    for (const auto &f : frames) {
        *f.button = new QPushButton(QString::fromUtf8(f.caption), gbTransFrame);
        (*f.button)->setObjectName(QString::fromLatin1(f.name));
        (*f.button)->setGeometry(60, y, 312, 28);
        y += 32;
    }
    btnClose = new QPushButton(QStringLiteral("Закрыть"), panButton);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(448 - 120, 10, 100, 27);

    // The messages are registered as texts of this window's component, so they are translated like
    // its widgets; TranslateComponent, btnLoadClick and FormCloseQuery look them up by these ids.
    siLangRT.Add({
        {"IDS_0", "Для работы в режиме перевода необходимо выбрать файл с переводом!"},
        {"IDS_4", "Перевод был изменен!"},
        {"IDS_5", "Применить изменения перед выходом?"},
        {"IDS_6", "Перевод выбран!"},
    });

    connect(chbTrans, &QCheckBox::toggled, this, &TTransForm::chbLangPropertiesChange);
    connect(btnLoad, &QPushButton::clicked, this, &TTransForm::btnLoadClick);
    connect(btnLoadAll, &QPushButton::clicked, this, &TTransForm::btnLoadAllClick);
    connect(btnSaveAll, &QPushButton::clicked, this, &TTransForm::btnSaveAllClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The control frame's texts are registered into a translator that lives only for this click;
    // the editor's confirmed edits are kept by EditTranslations, not by this local object.
    connect(btnTransControl, &QPushButton::clicked, this, [this] {
        lang::Translator frame(QStringLiteral("TControlFrame"));
        RegisterControlFrameTexts(frame);
        TranslateComponent(frame);
    });
    // The log frame's registration hook may be empty; the click then does nothing, and FormCreate
    // has already disabled the button in that case.
    connect(btnTransLog, &QPushButton::clicked, this, [this] {
        if (!FrameTexts().LogFrame)
            return;
        lang::Translator frame(QStringLiteral("TLogFrame"));
        FrameTexts().LogFrame(frame);
        TranslateComponent(frame);
    });
    // The preview hook is given the editor call as a callback instead of handing back a
    // translator.
    connect(btnTransPreveiw, &QPushButton::clicked, this, [this] {
        if (FrameTexts().PreviewFrame)
            FrameTexts().PreviewFrame([this](lang::Translator &frame) { TranslateComponent(frame); });
    });
    // The data module's components exist only while its instance does; without one the click opens
    // nothing.
    connect(btnTransData, &QPushButton::clicked, this, [this] {
        if (TMainData *data = TMainData::Instance())
            TranslateComponent(data->siLangRT_MainData);
    });
    connect(btnTransVer2, &QPushButton::clicked, this, [this] {
        if (TMainData *data = TMainData::Instance())
            TranslateComponent(data->siLangRT_Ver2);
    });
    // The qualified call runs this class's FormCreate, and through it TSimpleForm's, at the end of
    // construction, as TSimpleForm expects of its derived windows.
    TTransForm::FormCreate();
}

void TTransForm::FormCreate() {
    TSimpleForm::FormCreate();
    const bool on = TranslationMode;
    {
        // Blocking signals keeps setChecked from firing chbLangPropertiesChange, which would set
        // the mode, possibly save the file and call FormCreate again.
        const QSignalBlocker block(chbTrans);
        chbTrans->setChecked(on);
    }
    // Every translation control follows the mode, so nothing can be edited or loaded while
    // translation mode is off.
    for (QWidget *w : {static_cast<QWidget *>(gbTrans), static_cast<QWidget *>(btnLoad),
                       static_cast<QWidget *>(btnLoadAll), static_cast<QWidget *>(btnSaveAll),
                       static_cast<QWidget *>(sicbTrans), static_cast<QWidget *>(btnTransControl),
                       static_cast<QWidget *>(btnTransData), static_cast<QWidget *>(btnTransVer2)})
        w->setEnabled(on);
    // The frames that live in a window group can be translated when the group is part of the program.
    btnTransLog->setEnabled(on && bool(FrameTexts().LogFrame));
    btnTransPreveiw->setEnabled(on && bool(FrameTexts().PreviewFrame));
    labTransFile->setText(LanguageFile);
    // The blocker lasts to the end of the function, so clearing, refilling and selecting emit no
    // change signals from the list.
    const QSignalBlocker block(sicbTrans);
    sicbTrans->clear();
    sicbTrans->addItems(siLangRT.Owner().LanguageNames());
    // The dispatcher numbers languages from 1 and the list numbers rows from 0: active language 2
    // selects row 1, and an active language of 0 gives -1, which leaves no row selected.
    sicbTrans->setCurrentIndex(siLangRT.Owner().ActiveLanguage() - 1);
}

void TTransForm::chbLangPropertiesChange() {
    TranslationMode = chbTrans->isChecked();
    // Switching the mode off writes the component's texts into the chosen language file; with no
    // file chosen nothing is saved.
    if (!TranslationMode && !LanguageFile.isEmpty())
        siLangRT.SaveToFile(LanguageFile);
    // Rerun so that the enabled controls and the language list follow the new mode.
    FormCreate();
}

void TTransForm::TranslateComponent(lang::Translator &component) {
    // Edits are saved into the language file, so in translation mode a file must be chosen before
    // anything opens.
    if (TranslationMode && LanguageFile.isEmpty()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_0")));
        return;
    }
    // The file is loaded again before each edit, so the editor starts from what the file holds.
    if (!LanguageFile.isEmpty())
        siLangRT.Owner().LoadFromFile(LanguageFile);
    EditTranslations(component, this);
}

void TTransForm::btnLoadClick() {
    // Makes the selected row's language active at once: row 0 becomes language 1.
    siLangRT.Owner().SetActiveLanguage(sicbTrans->currentIndex() + 1);
    siLangRT.Information(siLangRT.Text(QStringLiteral("IDS_6")));
}

// File dialogs start in the folder of the current language file when it exists, otherwise in the
// program's folder.
QString TTransForm::StartFolder() const {
    const QFileInfo info(LanguageFile);
    if (!LanguageFile.isEmpty() && info.exists())
        return info.absolutePath();
    return AppPath();
}

void TTransForm::btnLoadAllClick() {
    dialogs::FileRequest request;
    request.folder = StartFolder();
    request.filter = kFilter;
    const QString file = siLangRT.OpenFile(request);
    if (file.isEmpty())
        return;
    QString why;
    if (!siLangRT.Owner().LoadFromFile(file, &why)) {
        siLangRT.Error(why);
        return;
    }
    // A file becomes LanguageFile only after it has loaded; on failure the reason is shown and the
    // previous file stays in use.
    LanguageFile = file;
    labTransFile->setText(file);
}

void TTransForm::btnSaveAllClick() {
    dialogs::FileRequest request;
    request.folder = StartFolder();
    request.filter = kFilter;
    // The suffix is added when the user types a name without one; saving elsewhere does not change
    // LanguageFile.
    request.defaultSuffix = QStringLiteral("sil");
    const QString file = siLangRT.SaveFile(request);
    if (file.isEmpty())
        return;
    QString why;
    if (!siLangRT.Owner().SaveToFile(file, &why))
        siLangRT.Error(why);
}

bool TTransForm::FormCloseQuery() {
    // Closing is refused while translation mode has no language file, for the same reason as in
    // TranslateComponent.
    if (TranslationMode && LanguageFile.isEmpty()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_0")));
        return false;
    }
    const int chosen = sicbTrans->currentIndex() + 1;
    // With no row selected the index is -1, so chosen is 0 and the dialog closes; it also closes
    // when the list already shows the active language.
    if (chosen < 1 || chosen == siLangRT.Owner().ActiveLanguage())
        return true;
    switch (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_4")) + kLf +
                                 siLangRT.Text(QStringLiteral("IDS_5")),
                             dialogs::Buttons::YesNoCancel)) {
    // Yes makes the chosen language active and closes, No closes without applying it, and Cancel
    // or any other answer keeps the dialog open.
    case dialogs::Answer::Yes:
        siLangRT.Owner().SetActiveLanguage(chosen);
        return true;
    case dialogs::Answer::No:
        return true;
    default:
        return false;
    }
}

void TTransForm::closeEvent(QCloseEvent *event) {
    // Once done() has passed the query, a later close event is accepted without asking again.
    if (closing_ || FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TTransForm::done(int result) {
    // btnClose reaches here through reject(); a refused query keeps the dialog open and leaves
    // closing_ unset.
    if (!FormCloseQuery())
        return;
    closing_ = true;
    TSimpleForm::done(result);
}
