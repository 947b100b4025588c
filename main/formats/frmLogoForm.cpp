#include "frmLogoForm.h"

#include "labeldata/unitFormatChecks.h"
#include "labeldata/unitFormatQueries.h"
#include "labeldata/unitFormatTexts.h"
#include "labeldata/unitLabelFormats.h"
#include "labeldata/unitLogoPicture.h"

#include "catalogue/unitRowEdit.h"
#include "core/dmMainServices.h"
#include "labels/labelLoader.h"
#include "startup/dmMainData.h"
#include "startup/unitDataSetUtils.h"
#include "startup/unitWindows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QString kLf = QStringLiteral("\n\r");
}

TLogoForm::TLogoForm(QWidget *parent)
    : TSimpleForm(QStringLiteral("TLogoForm"), parent), qryLogo(TMainData::Instance()->BaseConnect) {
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

    qryLogo.SetSql(std::string(labeldata::sql::kLogoList));
    qryLogo.SetUpdateTable("TBL_LOGO", {"LOGO_ID"});
    qryLogo.events.beforePost = [this](db::DataSet &) { return qryLogoBeforePost(); };
    qryLogo.events.afterScroll = [this](db::DataSet &) { ShowPicture(); };
    qryLogo.events.onStateChange = [this](db::DataSet &, db::DataSetState) { ShowPicture(); }; // a cancel

    auto *main = new QVBoxLayout(panMain);
    auto *top = new QHBoxLayout;
    grLogo = new grid::GridView(panMain);
    grLogo->setObjectName(QStringLiteral("grLogo"));
    grLogo->setAccessibleName(QStringLiteral("grLogo"));
    list_ = std::make_unique<TDataSetGrid>(
        qryLogo, grLogo,
        std::vector<TDataSetGrid::Column>{
            {QStringLiteral("LOGO_ID"), QString(), 0, {}},
            {QStringLiteral("NUM"), QStringLiteral("№"), 40, {}},
            {QStringLiteral("TITLE"), QStringLiteral("Наименование"), 250, {}}});
    list_->SetEditable(true);
    connect(list_.get(), &TDataSetGrid::EditFailed, this, [this](const QString &m) { siLangRT.Error(m); });
    grLogo->SetSortingEnabled(false);
    grLogo->SetColumnVisible(colLOGO_ID, false);
    grLogo->SetColumnCustomizable(colLOGO_ID, false);
    grLogo->SetColumnValidator(colNUM, QRegularExpression(QStringLiteral("-?\\d{1,9}")));
    top->addWidget(grLogo, 1);

    auto *side = new QVBoxLayout;
    imgLogo = new QLabel(panMain);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAccessibleName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(132, 68);
    imgLogo->setScaledContents(true);
    imgLogo->setFrameShape(QFrame::Box);
    QStringList help;
    for (std::string_view line : labeldata::kLogoHelpLines)
        help << QString::fromUtf8(line.data(), qsizetype(line.size()));
    labHelp = new QLabel(help.join(QLatin1Char('\n')), panMain);
    labHelp->setObjectName(QStringLiteral("labHelp"));
    side->addWidget(imgLogo);
    side->addWidget(labHelp);
    side->addStretch(1);
    top->addLayout(side);
    main->addLayout(top, 1);
    ControlFrame = new TControlFrame(panMain);
    ControlFrame->SetDataSet(&qryLogo);
    main->addWidget(ControlFrame);

    auto *buttons = new QHBoxLayout(panButton);
    auto button = [this, buttons](const char *name, const char *text) {
        return AddNamedButton(panButton, buttons, name, text);
    };
    btnClear = button("btnClear", "Очистить");
    btnLoad = button("btnLoad", "Загрузить");
    btnStandard = button("btnStandard", "Стандартный");
    buttons->addStretch(1);
    btnClose = button("btnClose", "Закрыть");
    btnStandard->hide(); // the logo editor offers no standard logo
    connect(btnClear, &QPushButton::clicked, this, &TLogoForm::btnClearClick);
    connect(btnLoad, &QPushButton::clicked, this, &TLogoForm::btnLoadClick);
    connect(btnStandard, &QPushButton::clicked, this, &TLogoForm::btnStandardClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    const bool editStandard = WorkMode == 1000;
    ControlFrame->btnAdd->setVisible(editStandard);
    ControlFrame->btnDelete->setVisible(editStandard);
    grLogo->SetColumnReadOnly(colNUM, !editStandard);
    FormCreate();
}

TLogoForm::~TLogoForm() {
    ControlFrame->SetDataSet(nullptr);
    qryLogo.events = {};
    list_.reset();
}

void TLogoForm::ShowFailure(const db::Status &status) const {
    siLangRT.Error(QString::fromStdString(status.message()));
}

db::Status TLogoForm::OpenAt(int number) {
    if (db::Status s = qryLogo.Open(); !s.ok())
        return s;
    (void)qryLogo.Locate({"NUM"}, {db::Value(number)});
    list_->ShowCurrent();
    ShowPicture();
    return {};
}

int TLogoForm::CurrentNum() const {
    return qryLogo.HasCurrentRow() ? int(qryLogo.Get("NUM").AsInt64()) : 0;
}

void TLogoForm::ShowPicture() {
    const QImage picture = labels::DecodeStoredPicture(qryLogo.Get("LOGO").AsBytes());
    if (picture.isNull())
        imgLogo->clear();
    else
        imgLogo->setPixmap(QPixmap::fromImage(picture));
}

QString TLogoForm::PictureRefusal(const char *id) const {
    QString text = siLangRT.Text(QString::fromLatin1(id));
    for (const char *line : {"IDS_22", "IDS_23", "IDS_24", "IDS_25"})
        text += QStringLiteral("\r\n") + siLangRT.Text(QString::fromLatin1(line));
    return text;
}

std::optional<std::string> TLogoForm::qryLogoBeforePost() {
    labeldata::LogoRow row;
    row.logoId = qryLogo.Get("LOGO_ID").AsInt64();
    row.num = qryLogo.Get("NUM").AsInt64();
    row.title = qryLogo.Get("TITLE").AsText();
    if (!qryLogo.Get("LOGO").IsNull())
        row.picture = qryLogo.Get("LOGO").AsBytes();
    const labeldata::RowCheck check = labeldata::CheckLogoRow(qryLogo.connection(), WorkMode, row);
    if (!check.status.ok())
        return check.status.message();
    if (check.Passed())
        return std::nullopt;
    auto text = [this](const char *id) { return siLangRT.Text(QString::fromLatin1(id)); };
    if (!check.items.empty()) {
        QStringList items;
        for (labeldata::RowProblem p : check.items)
            items << text(p == labeldata::RowProblem::kNoTitle ? "IDS_15" : "IDS_17");
        return RefusalText(text("IDS_18"), items).toStdString();
    }
    switch (*check.refusal) {
    case labeldata::RowProblem::kWrongColour:
        return PictureRefusal("IDS_21").toStdString();
    case labeldata::RowProblem::kWrongSize:
        return PictureRefusal("IDS_27").toStdString();
    case labeldata::RowProblem::kTitleTaken:
        return text("IDS_34").toStdString();
    default:
        return text("IDS_37").toStdString();
    }
}

void TLogoForm::btnLoadClick() {
    if (!qryLogo.HasCurrentRow())
        return;
    if (db::Status s = PostIfEditing(qryLogo); !s.ok())
        return ShowFailure(s);
    dialogs::FileRequest request;
    request.filter = siLangRT.Text(QStringLiteral("IDS_40"));
    const QString path = siLangRT.OpenFile(request);
    if (path.isEmpty())
        return;
    const labeldata::LogoPicture picture = labeldata::ReadLogoFile(path.toStdString());
    switch (picture.verdict) {
    case labeldata::LogoVerdict::kAccepted:
        break;
    case labeldata::LogoVerdict::kUnreadable:
        return siLangRT.Error(QString::fromStdString(picture.reason));
    case labeldata::LogoVerdict::kWrongSize:
        return siLangRT.Error(PictureRefusal("IDS_27"));
    case labeldata::LogoVerdict::kWrongColour:
        return siLangRT.Error(PictureRefusal("IDS_21"));
    }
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
    if (siLangRT.Warning(siLangRT.Text(QStringLiteral("IDS_0"))) != dialogs::Answer::Yes)
        return;
    if (db::Status s = PostIfEditing(qryLogo); !s.ok())
        return ShowFailure(s);
    db::Connection &conn = qryLogo.connection();
    const int64_t id = qryLogo.Get("LOGO_ID").AsInt64();
    std::string title;
    db::Status s = maindata::MakeDefaultTitle(conn, maindata::tkLogo, id, CurrentNum(),
                                              CommonStrings.strEMPTY_SHE.toStdString(),
                                              CommonStrings.strEMPTY_HE.toStdString(), title);
    if (s.ok())
        s = labeldata::ClearLogo(conn, id, title);
    if (s.ok())
        s = RequeryKeepPosition(qryLogo, "LOGO_ID");
    ShowPicture();
    if (!s.ok())
        ShowFailure(s);
}

void TLogoForm::btnStandardClick() {
    if (!qryLogo.HasCurrentRow() || !ShowFunctions().PickStandardLogo)
        return;
    if (db::Status s = PostIfEditing(qryLogo); !s.ok())
        return ShowFailure(s);
    if (!ShowFunctions().PickStandardLogo(CurrentNum(),
                                          QString::fromStdString(qryLogo.Get("TITLE").AsText())))
        return;
    if (db::Status s = RequeryKeepPosition(qryLogo, "LOGO_ID"); !s.ok())
        ShowFailure(s);
    ShowPicture();
}

void TLogoForm::done(int result) {
    if (!ConfirmLeaveChangedRow(qryLogo, siLangRT,
                                siLangRT.Text(QStringLiteral("IDS_12")) + kLf +
                                    siLangRT.Text(QStringLiteral("IDS_13"))))
        return;
    TSimpleForm::done(result);
}

int ShowLogoForm(int number) {
    TLogoForm form;
    if (db::Status s = form.OpenAt(number); !s.ok())
        form.siLangRT.Error(QString::fromStdString(s.message()));
    TSimpleForm::RunModal(form);
    const int current = form.CurrentNum();
    (void)CloseDataSet(form.qryLogo);
    return current;
}
