/*
 * Edits logo rows in a grid on TRowEditForm, with the current row's picture beside it. The picture
 * label follows the data set: it is redrawn after each scroll and each state change, so a
 * cancelled edit shows the stored picture again. Loading reads a bitmap file, refuses anything
 * ReadLogoFile does not accept, and puts an accepted picture into the current row in edit state.
 * Before each post, qryLogoBeforePost checks the row with CheckLogoRow; picture problems get the
 * lines that tell what a logo must be.
 */
#include "frmLogoForm.h"

#include "unitFormatViews.h"

#include "labeldata/unitFormatChecks.h"
#include "labeldata/unitFormatQueries.h"
#include "labeldata/unitFormatTexts.h"
#include "labeldata/unitLabelFormats.h"
#include "labeldata/unitLogoPicture.h"

#include "catalogue/unitRowEdit.h"
#include "core/unitDataServices.h"
#include "engine/unitScaleFileTexts.h"
#include "startup/dmMainData.h"
#include "startup/unitWindows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TLogoForm::TLogoForm(QWidget *parent)
    : TRowEditForm(QStringLiteral("TLogoForm"), labeldata::sql::kLogoList, "TBL_LOGO", "LOGO_ID", "grLogo",
                   {{QStringLiteral("LOGO_ID"), QString(), 0, {}},
                    {QStringLiteral("NUM"), QStringLiteral("№"), 40, {}},
                    {QStringLiteral("TITLE"), QStringLiteral("Наименование"), 250, {}}},
                   QStringLiteral("-?\\d{1,9}"), parent),
      qryLogo(Rows()), grLogo(RowGrid()) {
    setWindowTitle(QStringLiteral("Редактор логотипов"));
    resize(640, 420);
    siLangRT.Add({{"IDS_0", "Вы уверены?"},
                  {"IDS_12", "Логотип были изменен!"},
                  {"IDS_13", "Сохранить изменения перед выходом?"},
                  {"IDS_15", "- не указано Описание;"},
                  {"IDS_17", "- не указан Номер;"},
                  {"IDS_18", "Невозможно сохранить Логотип:"},
                  {"IDS_21", "Неверный цветовой формат Логотипа!"},
                  {"IDS_22", "Загружаются только черно-белые (без оттенков серого)"},
                  {"IDS_23", "изображения формата BMP размером 128х64 точки (16х8 мм)."},
                  {"IDS_24", "Такое изображение можно создать, используя, например,"},
                  {"IDS_25", "графический редактор Paint фирмы Microsoft."},
                  {"IDS_27", "Неверный размер Логотипа!"},
                  {"IDS_34", "Логотип с таким наименованием уже существуют!"},
                  {"IDS_37", "Логотип с таким номером уже существуют!"},
                  {"IDS_40", "Рисунки BMP|*.bmp|Все файлы|*"}});

    SetLeaveQuestion("IDS_12", "IDS_13");
    qryLogo.events.beforePost = [this](db::DataSet &) { return qryLogoBeforePost(); };
    qryLogo.events.afterScroll = [this](db::DataSet &) { ShowPicture(); };
    qryLogo.events.onStateChange = [this](db::DataSet &, db::DataSetState) { ShowPicture(); }; // a cancel

    auto *main = new QVBoxLayout(panMain);
    auto *top = new QHBoxLayout;
    top->addWidget(grLogo, 1);

    auto *side = new QVBoxLayout;
    imgLogo = NewLogoPicture(panMain);
    labHelp = NewHelpLabel(panMain, labeldata::kLogoHelpLines);
    side->addWidget(imgLogo);
    side->addWidget(labHelp);
    side->addStretch(1);
    top->addLayout(side);
    main->addLayout(top, 1);
    main->addWidget(ControlFrame);

    btnClear = AddButton("btnClear", "Очистить");
    btnLoad = AddButton("btnLoad", "Загрузить");
    btnStandard = AddButton("btnStandard", "Стандартный");
    ButtonRow()->addStretch(1);
    btnClose = AddButton("btnClose", "Закрыть");
    // The button is hidden but still connected.
    btnStandard->hide(); // the logo editor offers no standard logo
    connect(btnClear, &QPushButton::clicked, this, &TLogoForm::btnClearClick);
    connect(btnLoad, &QPushButton::clicked, this, &TLogoForm::btnLoadClick);
    connect(btnStandard, &QPushButton::clicked, this, &TLogoForm::btnStandardClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// The picture is redrawn only when the rows opened.
db::Status TLogoForm::OpenAt(int number) {
    if (db::Status s = TRowEditForm::OpenAt(number); !s.ok())
        return s;
    ShowPicture();
    return {};
}

void TLogoForm::ShowPicture() {
    ShowLogoPicture(imgLogo, qryLogo.Get("LOGO").AsBytes());
}

QString TLogoForm::PictureRefusal(const char *id) const {
    return PictureRefusal(siLangRT.Text(QString::fromLatin1(id)));
}

QString TLogoForm::PictureRefusal(const scalefiles::Error &refusal) const {
    return PictureRefusal(QString::fromStdString(engine::ScaleFileErrorText(refusal, DataModuleTexts())));
}

// Example: the text of "IDS_27" followed by IDS_22..IDS_25, each after CR LF, gives a refusal of
// five lines.
QString TLogoForm::PictureRefusal(QString text) const {
    for (const char *line : {"IDS_22", "IDS_23", "IDS_24", "IDS_25"})
        text += QStringLiteral("\r\n") + siLangRT.Text(QString::fromLatin1(line));
    return text;
}

std::optional<std::string> TLogoForm::qryLogoBeforePost() {
    labeldata::LogoRow row;
    row.logoId = qryLogo.Get("LOGO_ID").AsInt64();
    row.num = qryLogo.Get("NUM").AsInt64();
    row.title = qryLogo.Get("TITLE").AsText();
    // A null LOGO leaves row.picture unset.
    if (!qryLogo.Get("LOGO").IsNull())
        row.picture = qryLogo.Get("LOGO").AsBytes();
    auto text = [this](const char *id) { return siLangRT.Text(QString::fromLatin1(id)); };
    return CheckRefusal(labeldata::CheckLogoRow(qryLogo.connection(), WorkMode, row), text("IDS_18"),
                        [this, &text, &row](labeldata::RowProblem p) {
                            switch (p) {
                            case labeldata::RowProblem::kNoTitle:
                                return text("IDS_15");
                            case labeldata::RowProblem::kWrongColour:
                                return PictureRefusal("IDS_21");
                            case labeldata::RowProblem::kWrongSize:
                                return PictureRefusal("IDS_27");
                            case labeldata::RowProblem::kBadPicture:
                                // The picture is checked again only to obtain the refusal's reason
                                // text.
                                return PictureRefusal(labeldata::AcceptLogoPicture(*row.picture).refusal);
                            case labeldata::RowProblem::kTitleTaken:
                                return text("IDS_34");
                            case labeldata::RowProblem::kNumberTaken:
                                return text("IDS_37");
                            default:
                                // Any other problem is reported as a missing number, IDS_17.
                                return text("IDS_17");
                            }
                        });
}

void TLogoForm::btnLoadClick() {
    // Pending edits are saved first; a failed save stops the load.
    if (!SaveCurrent())
        return;
    dialogs::FileRequest request;
    request.filter = siLangRT.Text(QStringLiteral("IDS_40"));
    const QString path = siLangRT.OpenFile(request);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // The certification-mark rows (negative numbers) keep a picture of their own size.
    const labeldata::LogoPicture picture =
        labeldata::ReadLogoFile(path.toStdString(), qryLogo.Get("NUM").AsInt64() < 0);
    // Every refusal returns before Edit, so the row stays as it was.
    switch (picture.verdict) {
    case labeldata::LogoVerdict::kAccepted:
        break;
    case labeldata::LogoVerdict::kUnreadable:
        return siLangRT.Error(QString::fromStdString(
            labeldata::UnreadableLogoText(picture.readError, path.toStdString(), DataModuleTexts())));
    case labeldata::LogoVerdict::kRefused:
        return siLangRT.Error(PictureRefusal(picture.refusal));
    case labeldata::LogoVerdict::kWrongSize:
        return siLangRT.Error(PictureRefusal("IDS_27"));
    case labeldata::LogoVerdict::kWrongColour:
        return siLangRT.Error(PictureRefusal("IDS_21"));
    }
    // The row is only put into edit state with the new picture; saving it is left to the record
    // bar or the question on leaving.
    db::Status s = qryLogo.Edit();
    if (s.ok())
        s = qryLogo.Set("LOGO", db::Value::Blob(picture.bmp));
    if (!s.ok())
        return ShowFailure(s);
    ShowPicture();
}

void TLogoForm::btnClearClick() {
    if (!qryLogo.HasCurrentRow())
        return;
    if (siLangRT.Warning(siLangRT.Text(QStringLiteral("IDS_0"))) != dialogs::Answer::Yes || !SaveCurrent())
        return;
    db::Status s = ClearCurrent(core::tkLogo, labeldata::ClearLogo);
    if (s.ok())
        s = Requery();
    // The picture is redrawn even after a failure, so it matches whatever row is current.
    ShowPicture();
    if (!s.ok())
        ShowFailure(s);
}

void TLogoForm::btnStandardClick() {
    if (!PickStandard(ShowFunctions().PickStandardLogo))
        return;
    if (db::Status s = Requery(); !s.ok())
        ShowFailure(s);
    // The picture is redrawn after the requery whether or not it succeeded.
    ShowPicture();
}

int ShowLogoForm(int number) {
    TLogoForm form;
    return form.RunAt(number);
}
