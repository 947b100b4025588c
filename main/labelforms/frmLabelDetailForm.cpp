/*
 * Element editor dialog for one label format. It has tabs for the elements of the main and totals
 * sides, the text elements, the bar-code formats and the logos, and a preview beside them. All six
 * data sets use the user connection. OpenRows must run before the dialog is shown and CloseRows
 * after it closes. PreviewGuard is shared by the data-set callbacks: -1 suppresses them during
 * loads and requeries, 0 marks an element post in progress, and 1 is normal. side_ decides which
 * data set and grid SideElements, SideTexts and SideGrid return.
 */
#include "frmLabelDetailForm.h"

#include "labeldata/unitFormatChecks.h"
#include "labeldata/unitFormatQueries.h"
#include "labeldata/unitFormatTexts.h"
#include "labeldata/unitLabelFormats.h"

#include "catalogue/unitRowEdit.h"
#include "labels/labelLoader.h"
#include "preview/fraPreviewFrame.h"
#include "preview/unitPreviewHost.h"
#include "scalefiles/scaletext.h"
#include "sharededitors/frmStringForm.h"
#include "startup/dmMainData.h"
#include "startup/frmMainForm.h"
#include "startup/unitDataSetUtils.h"
#include "startup/unitWindows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Accepts any range of string-like lines, decodes each one as UTF-8 and joins them with newlines.
QString Lines(const auto &lines) {
    QStringList out;
    for (std::string_view line : lines)
        out << QString::fromUtf8(line.data(), qsizetype(line.size()));
    return out.join(QLatin1Char('\n'));
}

grid::GridView *MakeGrid(const char *name, QWidget *parent) {
    auto *grid = new grid::GridView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(QString::fromLatin1(name));
    grid->SetSortingEnabled(false);
    return grid;
}

// Keeps NULL apart from empty text, so comparing titles against editStartTitle_ can tell a cleared
// title from an empty one.
std::optional<std::string> TextOf(const db::Value &v) {
    return v.IsNull() ? std::nullopt : std::optional<std::string>(v.AsText());
}

} // namespace

// The data sets are configured before the pages are built because the grids bind to them. The
// preview host is created only after the preview frame has been placed in the splitter.
TLabelDetailForm::TLabelDetailForm(int64_t labelId, int64_t sizeId, QWidget *parent)
    : TSimpleForm(QStringLiteral("TLabelDetailForm"), parent), qryNormal(TMainData::Instance()->BaseConnect),
      qryTotal(TMainData::Instance()->BaseConnect), qryNormalText(TMainData::Instance()->BaseConnect),
      qryTotalText(TMainData::Instance()->BaseConnect), qryBar(TMainData::Instance()->BaseConnect),
      qryLogo(TMainData::Instance()->BaseConnect), labelId_(labelId), sizeId_(sizeId) {
    setWindowTitle(QStringLiteral("Редактор этикетки"));
    resize(1100, 560);
    siLangRT.Add(QStringLiteral("strOUT_OF_RANGE"),
                 QStringLiteral("Значение вышло из допустимого диапазона от %1 до %2."));
    // A logo title edited on the logo page is refused in the logo editor's words.
    siLangRT.Add({{"strLOGO_REFUSED", "Невозможно сохранить Логотип:"},
                  {"strLOGO_NO_TITLE", "- не указано Описание;"},
                  {"strLOGO_NO_NUMBER", "- не указан Номер;"},
                  {"strLOGO_TITLE_TAKEN", "Логотип с таким наименованием уже существуют!"},
                  {"strLOGO_NUMBER_TAKEN", "Логотип с таким номером уже существуют!"}});

    SetUpDataSets();

    auto *main = new QVBoxLayout(panMain);
    splPreview = new QSplitter(Qt::Horizontal, panMain);
    pcDetail = new QTabWidget(splPreview);
    pcDetail->setObjectName(QStringLiteral("pcDetail"));

    BuildElementPages();
    BuildTextPage();
    BuildBarcodePage();
    BuildLogoPage();

    PreviewFrame = PlacePreviewFrame(splPreview, pcDetail);
    main->addWidget(splPreview, 1);
    ControlFrame = new TControlFrame(panMain);
    ControlFrame->btnAdd->setText(QStringLiteral("Очистить"));
    ControlFrame->btnDelete->hide();
    // The add button's own handler is removed so that the button clears the current element
    // instead of adding a row.
    disconnect(ControlFrame->btnAdd, &QPushButton::clicked, ControlFrame, nullptr);
    connect(ControlFrame->btnAdd, &QPushButton::clicked, this, &TLabelDetailForm::btnClearElementClick);
    main->addWidget(ControlFrame);

    BuildButtons();
    ConnectPages();

    // On each render the label is drawn and the current element is marked again, so the highlight
    // survives every redraw.
    Preview = new TPreviewHost(this, splPreview, PreviewFrame, QStringLiteral("splLabelDetail"), [this] {
        RenderLabelPreview(PreviewFrame, labelId_, 0, ckUser);
        HighlightCurrentElement();
    });
    FormCreate();
}

void TLabelDetailForm::SetUpDataSets() {
    // The two sides' elements and texts, the bar-code formats and the logos.
    const std::pair<db::DataSet *, int> sides[] = {{&qryNormal, 1}, {&qryTotal, 2}};
    for (const auto &[ds, side] : sides) {
        ds->SetSql(std::string(labeldata::sql::kElementList));
        ds->SetParam("label_id", labelId_);
        ds->SetParam("side", side);
        ds->SetUpdateTable("TBL_LABEL_DETAIL", {"LABEL_DETAIL_ID"});
        ds->events.beforePost = [this](db::DataSet &d) { return ElementBeforePost(d); };
        ds->events.afterPost = [this](db::DataSet &) {
            // ElementBeforePost sets the guard to 0. Here it is put back to 1 and the preview is
            // redrawn, unless a load or requery has set it to -1.
            if (PreviewGuard != -1) {
                PreviewGuard = 1;
                RefreshPreview();
            }
        };
        ds->events.afterScroll = [this](db::DataSet &) {
            // Only under guard 1, so scrolls caused by a post (guard 0) or by a reload (guard -1)
            // do not rebind the parameter choices.
            if (PreviewGuard == 1)
                BindParamList();
        };
        ds->events.onStateChange = [this](db::DataSet &d, db::DataSetState state) {
            // The title at the start of an edit is kept so ElementBeforePost can tell whether the
            // operator chose another title.
            if (state == db::DataSetState::Edit)
                editStartTitle_ = TextOf(d.Get("PARAM_TEXT"));
        };
    }
    // The text data sets get no post events, so a text change redraws the preview only through
    // btnTextClick.
    for (const auto &[ds, side] : {std::pair<db::DataSet *, int>{&qryNormalText, 1}, {&qryTotalText, 2}}) {
        ds->SetSql(std::string(labeldata::sql::kTextElementList));
        ds->SetParam("label_id", labelId_);
        ds->SetParam("side", side);
        ds->SetUpdateTable("TBL_LABEL_DETAIL", {"LABEL_DETAIL_ID"});
    }
    qryBar.SetSql(std::string(labeldata::sql::kBarPositionsList));
    qryLogo.SetSql(std::string(labeldata::sql::kLogoList));
    qryLogo.SetUpdateTable("TBL_LOGO", {"LOGO_ID"});
    // Each logo row shown updates the picture beside the grid, and logo posts are checked before
    // and propagated after.
    qryLogo.events.afterScroll = [this](db::DataSet &) { ShowLogoPicture(); };
    qryLogo.events.beforePost = [this](db::DataSet &) { return LogoBeforePost(); };
    qryLogo.events.afterPost = [this](db::DataSet &) { LogoAfterPost(); };
}

QString TLabelDetailForm::FieldName(const QVariant &num) const {
    const auto it = fieldNames_.find(num.toLongLong());
    // A field number without a name row is shown as the number itself.
    return it == fieldNames_.end() ? num.toString() : it->second;
}

void TLabelDetailForm::BuildElementPages() {
    // "Обычная" and "Итоговая": the elements of each side.
    auto elementGrid = [&](const char *name, db::DataSet &ds, std::unique_ptr<TDataSetGrid> &list) {
        grid::GridView *grid = MakeGrid(name, pcDetail);
        list = std::make_unique<TDataSetGrid>(
            ds, grid,
            std::vector<TDataSetGrid::Column>{
                {QStringLiteral("NUM"), QStringLiteral("Наименование"), 170, {}},
                {QStringLiteral("X"), QStringLiteral("X, мм"), 50, {}},
                {QStringLiteral("Y"), QStringLiteral("Y, мм"), 50, {}},
                {QStringLiteral("l"), QStringLiteral("l, мм"), 50, {}},
                {QStringLiteral("h"), QStringLiteral("h, мм"), 50, {}},
                {QStringLiteral("PARAM_TEXT"), QStringLiteral("Параметр"), 170, {}},
                {QStringLiteral("LABEL_DETAIL_ID"), QString(), 0, {}}});
        list->SetEditable(true);
        connect(list.get(), &TDataSetGrid::EditFailed, this, [this](const QString &m) { siLangRT.Error(m); });
        // A position or size typed beyond the label is refused and told; the element keeps its value.
        connect(grid, &grid::GridView::ValueOutOfRange, this, [this](int, int minimum, int maximum) {
            // For example, with a range of 0 to 100 the message reads "от 0 до 100", and the cell
            // keeps its old value.
            siLangRT.Error(siLangRT.Text(QStringLiteral("strOUT_OF_RANGE")).arg(minimum).arg(maximum));
        });
        // LABEL_DETAIL_ID stays in the column set but is hidden and cannot be shown by the
        // operator.
        grid->SetColumnVisible(colLABEL_DETAIL_ID, false);
        grid->SetColumnCustomizable(colLABEL_DETAIL_ID, false);
        grid->SetColumnReadOnly(colNAME, true);
        grid->SetColumnFormatter(colNAME, [this](const QVariant &num) { return FieldName(num); });
        grid->SetColumnRange(colX, 0, labeldata::kMaxElementX);
        grid->SetColumnRange(colY, 0, labeldata::kMaxElementY);
        grid->SetColumnRange(colL, 0, labeldata::kMaxElementL);
        grid->SetColumnRange(colH, 0, labeldata::kMaxElementH);
        return grid;
    };
    grNormal = elementGrid("grNormal", qryNormal, normal_);
    grTotal = elementGrid("grTotal", qryTotal, total_);
    pcDetail->addTab(grNormal, QStringLiteral("Обычная"));
    pcDetail->addTab(grTotal, QStringLiteral("Итоговая"));
}

void TLabelDetailForm::BuildTextPage() {
    // "Тексты": the side's text elements.
    auto *textPage = new QWidget(pcDetail);
    auto *textLayout = new QVBoxLayout(textPage);
    auto textGrid = [&](const char *name, db::DataSet &ds, std::unique_ptr<TDataSetGrid> &list) {
        grid::GridView *grid = MakeGrid(name, textPage);
        list = std::make_unique<TDataSetGrid>(
            ds, grid,
            std::vector<TDataSetGrid::Column>{
                {QStringLiteral("NUM"), QStringLiteral("Наименование"), 170, {}},
                {QStringLiteral("TEXT_WATCH"), QStringLiteral("Значение"), 300, {}},
                {QStringLiteral("LABEL_DETAIL_ID"), QString(), 0, {}}});
        grid->SetMultiSelect(false);
        grid->SetColumnVisible(tcLABEL_DETAIL_ID, false);
        grid->SetColumnCustomizable(tcLABEL_DETAIL_ID, false);
        grid->SetColumnFormatter(tcNAME, [this](const QVariant &num) { return FieldName(num); });
        grid->SetColumnFont(tcVALUE, Style());
        connect(grid, &grid::GridView::CellDoubleClicked, this, [this] { btnText->click(); });
        textLayout->addWidget(grid, 1);
        return grid;
    };
    grNormalText = textGrid("grNormalText", qryNormalText, normalText_);
    grTotalText = textGrid("grTotalText", qryTotalText, totalText_);
    // Only the main side's text grid is visible at first, matching side_ = 1 set in OpenRows;
    // ChangeSide swaps the two grids.
    grTotalText->hide();
    auto *textButtons = new QHBoxLayout;
    btnText = new QPushButton(QStringLiteral("..."), textPage);
    btnText->setObjectName(QStringLiteral("btnText"));
    btnText->setToolTip(QStringLiteral("Текст"));
    labTextNote =
        new QLabel(QStringLiteral("Размер шрифтов текстовых полей \nприменяется, если он не установлен \n"
                                  "при задании текста."),
                   textPage);
    labTextNote->setObjectName(QStringLiteral("labTextNote"));
    textButtons->addWidget(btnText);
    textButtons->addWidget(labTextNote, 1);
    textLayout->addLayout(textButtons);
    pcDetail->addTab(textPage, QStringLiteral("Тексты"));
}

void TLabelDetailForm::BuildBarcodePage() {
    // "Штрихкоды" and "Логотипы".
    auto *barPage = new QWidget(pcDetail);
    auto *barLayout = new QVBoxLayout(barPage);
    grBar = MakeGrid("grBar", barPage);
    std::vector<TDataSetGrid::Column> barColumns{
        {QStringLiteral("NUM"), QStringLiteral("№"), 40, {}},
        {QStringLiteral("TITLE"), QStringLiteral("Наименование"), 200, {}}};
    // One narrow column per bar-code position, headed and bound by its number, from 1 to
    // kBarPositionCount.
    for (int p = 1; p <= labeldata::kBarPositionCount; ++p)
        barColumns.push_back({QString::number(p), QString::number(p), 28, {}});
    bars_ = std::make_unique<TDataSetGrid>(qryBar, grBar, std::move(barColumns));
    grBar->SetMultiSelect(false);
    barLayout->addWidget(grBar, 1);
    auto *barBottom = new QHBoxLayout;
    labBarHelp = new QLabel(Lines(labeldata::kBarcodeHelpLines), barPage);
    labBarHelp->setObjectName(QStringLiteral("labBarHelp"));
    btnBarEditor = new QPushButton(QStringLiteral("Редактор"), barPage);
    btnBarEditor->setObjectName(QStringLiteral("btnBarEditor"));
    barBottom->addWidget(labBarHelp, 1);
    barBottom->addWidget(btnBarEditor, 0, Qt::AlignBottom);
    barLayout->addLayout(barBottom);
    pcDetail->addTab(barPage, QStringLiteral("Штрихкоды"));
}

void TLabelDetailForm::BuildLogoPage() {
    auto *logoPage = new QWidget(pcDetail);
    auto *logoLayout = new QHBoxLayout(logoPage);
    grLogo = MakeGrid("grLogo", logoPage);
    logos_ = std::make_unique<TDataSetGrid>(
        qryLogo, grLogo,
        std::vector<TDataSetGrid::Column>{
            {QStringLiteral("NUM"), QStringLiteral("№"), 40, {}},
            {QStringLiteral("TITLE"), QStringLiteral("Наименование"), 200, {}}});
    // Titles are edited in place; a double click opens the logo editor.
    logos_->SetEditable(true);
    // NUM cannot be edited in place. Editing on double click is turned off so that the double
    // click, connected in ConnectPages, opens the logo editor instead.
    grLogo->SetColumnReadOnly(logos_->ColumnOf(QStringLiteral("NUM")), true);
    grLogo->SetEditOnDoubleClick(false);
    connect(logos_.get(), &TDataSetGrid::EditFailed, this, [this](const QString &m) { siLangRT.Error(m); });
    logoLayout->addWidget(grLogo, 1);
    auto *logoSide = new QVBoxLayout;
    imgLogo = new QLabel(logoPage);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAccessibleName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(132, 68);
    imgLogo->setScaledContents(true);
    imgLogo->setFrameShape(QFrame::Box);
    labLogoHelp = new QLabel(Lines(labeldata::kLogoHelpLines), logoPage);
    labLogoHelp->setObjectName(QStringLiteral("labLogoHelp"));
    btnLogoEditor = new QPushButton(QStringLiteral("Редактор"), logoPage);
    btnLogoEditor->setObjectName(QStringLiteral("btnLogoEditor"));
    logoSide->addWidget(imgLogo);
    logoSide->addWidget(labLogoHelp);
    logoSide->addStretch(1);
    logoSide->addWidget(btnLogoEditor);
    logoLayout->addLayout(logoSide);
    pcDetail->addTab(logoPage, QStringLiteral("Логотипы"));
}

void TLabelDetailForm::BuildButtons() {
    auto *buttons = new QHBoxLayout(panButton);
    buttons->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), panButton);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // The save button is hidden, so the dialog is closed only through Close; edits are posted by
    // the data sets themselves.
    btnSave->hide();
    btnClose = new QPushButton(QStringLiteral("Закрыть"), panButton);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
}

void TLabelDetailForm::ConnectPages() {
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnText, &QPushButton::clicked, this, &TLabelDetailForm::btnTextClick);
    connect(btnBarEditor, &QPushButton::clicked, this, &TLabelDetailForm::btnBarEditorClick);
    connect(btnLogoEditor, &QPushButton::clicked, this, &TLabelDetailForm::btnLogoEditorClick);
    connect(grBar, &grid::GridView::CellDoubleClicked, this, [this] { btnBarEditor->click(); });
    connect(grLogo, &grid::GridView::CellDoubleClicked, this, [this] { btnLogoEditor->click(); });
    // Selecting an element tab switches the side. Any other tab rebinds the parameter list, which
    // also moves the text, bar-code or logo grid to the current element's row.
    connect(pcDetail, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == pgNormal || page == pgTotal)
            ChangeSide(page == pgTotal ? 2 : 1);
        else if (PreviewGuard == 1)
            BindParamList();
    });
    // Each editor button works only when its show function is set.
    btnBarEditor->setEnabled(bool(ShowFunctions().ShowBarForm));
    btnLogoEditor->setEnabled(bool(ShowFunctions().ShowLogoForm));
}

TLabelDetailForm::~TLabelDetailForm() {
    // The control frame is detached and every data-set callback dropped before the grids are
    // released, so no event reaches a form that is partly destroyed.
    ControlFrame->SetDataSet(nullptr);
    for (db::DataSet *ds : {&qryNormal, &qryTotal, &qryNormalText, &qryTotalText, &qryBar, &qryLogo})
        ds->events = {};
    normal_.reset();
    total_.reset();
    normalText_.reset();
    totalText_.reset();
    bars_.reset();
    logos_.reset();
}

void TLabelDetailForm::ShowFailure(const db::Status &status) const {
    siLangRT.Error(DatabaseFailureMessage(status));
}

db::Status TLabelDetailForm::OpenRows() {
    // The guard stays -1 throughout, so opening the data sets fires no rebinds or redraws. If any
    // step fails, it returns with the guard still at -1.
    PreviewGuard = -1;
    TMainData *data = TMainData::Instance();
    db::Connection &user = data->BaseConnect;
    if (db::Status s = labeldata::LoadParamLists(user, data->DataConnect, lists_); !s.ok())
        return s;
    // PARAM_TEXT is rewritten before the element data sets open, so the grids show titles from the
    // current lists.
    if (db::Status s = labeldata::UpdateParamText(user, labelId_, lists_); !s.ok())
        return s;
    // Field names follow the language (the reference database); a field it lacks keeps its own name.
    fieldNames_.clear();
    // The reference database is read first. Because emplace does not replace an existing key, its
    // names win, and the user database only adds numbers that the reference database lacks.
    for (db::Connection *conn : {&data->DataConnect, &user}) {
        db::Statement st(*conn, labeldata::sql::kFieldNames);
        while (st.Next())
            fieldNames_.emplace(st.Column("NUM").AsInt64(),
                                QString::fromStdString(st.Column("NAME").AsText()));
        if (!st.status().ok())
            return st.status();
    }
    for (db::DataSet *ds : {&qryNormal, &qryTotal, &qryNormalText, &qryTotalText, &qryBar, &qryLogo})
        if (db::Status s = ds->Open(); !s.ok())
            return s;
    // Starts on the main side's element page with the control frame on its data set; the guard
    // goes to 1 before the first bind.
    side_ = 1;
    pcDetail->setCurrentIndex(pgNormal);
    ControlFrame->SetDataSet(&qryNormal);
    ShowLogoPicture();
    PreviewGuard = 1;
    BindParamList();
    grNormal->Table().setFocus(); // the main label's elements are where the operator starts
    return {};
}

db::Status TLabelDetailForm::CloseRows() {
    PreviewGuard = -1;
    // Every data set is closed even after a failure; the first failure is the one returned.
    db::Status first;
    for (db::DataSet *ds : {&qryNormal, &qryTotal, &qryNormalText, &qryTotalText, &qryBar, &qryLogo})
        if (db::Status s = CloseDataSet(*ds); !s.ok() && first.ok())
            first = s;
    return first;
}

void TLabelDetailForm::ChangeSide(int side) {
    if (side == side_)
        return;
    // Pending edits on both sides are posted with callbacks suppressed. A failed post is shown,
    // and the side still changes.
    const int previous = PreviewGuard;
    PreviewGuard = -1;
    for (db::DataSet *ds : {&qryNormal, &qryTotal})
        if (db::Status s = PostIfEditing(*ds); !s.ok())
            ShowFailure(s);
    PreviewFrame->SetMark(std::nullopt);
    db::DataSet &from = SideElements();
    // The twin field is computed from the old side's current row before side_ changes, because
    // SideElements follows side_. When the new side has no row with that NUM, its position stays
    // as it was.
    const int64_t twin = labeldata::TwinField(from.Get("NUM").AsInt64(), side);
    side_ = side;
    db::DataSet &to = SideElements();
    if (to.Locate({"NUM"}, {db::Value(twin)}))
        (side_ == 2 ? total_ : normal_)->ShowCurrent();
    grNormalText->setVisible(side_ == 1);
    grTotalText->setVisible(side_ == 2);
    ControlFrame->SetDataSet(&to);
    // The tab moves only when an element tab other than the new side's is showing; on the text,
    // bar-code or logo tab it stays put.
    if (pcDetail->currentIndex() != (side_ == 2 ? pgTotal : pgNormal) &&
        (pcDetail->currentIndex() == pgNormal || pcDetail->currentIndex() == pgTotal))
        pcDetail->setCurrentIndex(side_ == 2 ? pgTotal : pgNormal);
    // The guard returns to 1 unless callbacks were suppressed on entry.
    PreviewGuard = previous == -1 ? -1 : 1;
    if (PreviewGuard == 1)
        BindParamList();
}

// The grid's choices for the parameter column are the titles of the current element's list, or
// none when there is no list. Other tabs follow the element: a text element selects its text row
// by NUM, and a bar-code or logo element selects the row whose NUM equals its PARAM. For example,
// a logo element with PARAM 12 selects logo row 12.
void TLabelDetailForm::BindParamList() {
    db::DataSet &ds = SideElements();
    paramList_ = ds.HasCurrentRow() ? lists_.For(ds.Get("PARAM_TYPE").AsInt64()) : nullptr;
    QStringList titles;
    if (paramList_)
        for (const labeldata::ParamItem &item : *paramList_)
            titles << QString::fromStdString(item.title);
    SideGrid()->SetColumnChoices(colPARAM, titles);
    if (ds.HasCurrentRow()) {
        const db::Value param = ds.Get("PARAM");
        switch (ds.Get("PARAM_TYPE").AsInt64()) {
        case 1:
            if (SideTexts().Locate({"NUM"}, {ds.Get("NUM")}))
                (side_ == 2 ? totalText_ : normalText_)->ShowCurrent();
            break;
        case 3:
            if (qryBar.Locate({"NUM"}, {param}))
                bars_->ShowCurrent();
            break;
        case 4:
            if (qryLogo.Locate({"NUM"}, {param}))
                logos_->ShowCurrent();
            break;
        default:
            break;
        }
    }
    HighlightCurrentElement();
}

void TLabelDetailForm::HighlightCurrentElement() {
    // Nothing is marked while the preview is closed; with no current row the mark is removed.
    if (!Preview->IsOpen())
        return;
    db::DataSet &ds = SideElements();
    if (!ds.HasCurrentRow()) {
        PreviewFrame->SetMark(std::nullopt);
        return;
    }
    TPreviewFrame::ElementMark mark;
    mark.side = side_ == 2 ? labels::lsTotals : labels::lsMain;
    mark.field = ds.Get("NUM").AsInt64();
    mark.x = ds.Get("X").AsInt64();
    mark.y = ds.Get("Y").AsInt64();
    mark.l = ds.Get("l").AsInt64();
    mark.h = ds.Get("h").AsInt64();
    mark.sizeId = sizeId_;
    PreviewFrame->SetMark(mark);
}

void TLabelDetailForm::RefreshPreview() {
    Preview->RefreshPreview();
}

// A title counts as chosen only while editing an existing row whose title differs from the one at
// the start of the edit; an inserted row keeps its PARAM. For example, changing "Arial 10" to
// "Arial 12" sets PARAM to the NUM of "Arial 12", while moving the element keeps PARAM whatever
// the lists hold. A failed Set returns its message, which refuses the post.
std::optional<std::string> TLabelDetailForm::ElementBeforePost(db::DataSet &ds) {
    const labeldata::ParamList *list = lists_.For(ds.Get("PARAM_TYPE").AsInt64());
    const db::Value stored = ds.Get("PARAM");
    const std::optional<int64_t> param =
        stored.IsNull() ? std::nullopt : std::optional<int64_t>(stored.AsInt64());
    const std::optional<std::string> title = TextOf(ds.Get("PARAM_TEXT"));
    const bool chosen = ds.State() == db::DataSetState::Edit && title != editStartTitle_;
    // A NULL title that was chosen is looked up as "".
    const std::optional<int64_t> after = labeldata::ParamAfterEdit(list, param, chosen, title.value_or(""));
    if (after != param)
        if (db::Status s = ds.Set("PARAM", after ? db::Value(*after) : db::Value()); !s.ok())
            return DatabaseFailureMessage(s).toStdString();
    // Guard 0 lasts through the post; the afterPost callback turns it back to 1.
    PreviewGuard = 0;
    return std::nullopt;
}

void TLabelDetailForm::btnClearElementClick() {
    db::DataSet &ds = SideElements();
    if (!ds.HasCurrentRow())
        return;
    // The edit is cancelled before clearing, so a half-made change is not posted over the cleared
    // row; NUM is then read from the unchanged row.
    ds.Cancel(); // the element is cleared whatever was being changed in it
    if (db::Status s = labeldata::ClearLabelElement(ds.connection(), labelId_, ds.Get("NUM").AsInt64());
        !s.ok())
        return ShowFailure(s);
    repaint();
    // The requery keeps the row with the same LABEL_DETAIL_ID and runs without callbacks. The grid
    // is brought to the current row even when the requery fails.
    PreviewGuard = -1;
    const db::Status s = RequeryKeepPosition(ds, "LABEL_DETAIL_ID");
    PreviewGuard = 1;
    (side_ == 2 ? total_ : normal_)->ShowCurrent();
    if (!s.ok())
        ShowFailure(s);
    BindParamList();
    RefreshPreview();
}

void TLabelDetailForm::btnTextClick() {
    db::DataSet &ds = SideTexts();
    if (!ds.HasCurrentRow())
        return;
    const db::Value stored = ds.Get("TEXT_SCALE");
    // The stored TEXT_SCALE blob is turned into scale text, with NULL passed as none.
    std::string scaleText = scalefiles::ScaleTextFromStored(
        stored.IsNull() ? std::nullopt : std::optional<std::string>(stored.AsBytes()));
    QString display;
    EditScaleText(scaleText, QString::fromStdString(ds.Get("TEXT_WATCH").AsText()), 2000, false, display);
    // The shown text and the scale text are set in one edit and one post; if any step fails, the
    // edit is cancelled and the failure is shown.
    db::Status s = ds.Edit();
    if (s.ok())
        s = ds.Set("TEXT_WATCH", db::Value(display.toStdString()));
    if (s.ok())
        s = ds.Set("TEXT_SCALE", db::Value::Blob(scaleText));
    if (s.ok())
        s = ds.Post();
    if (!s.ok()) {
        ds.Cancel();
        ShowFailure(s);
    }
    repaint();
    RefreshPreview();
}

// The editor returns a number, and after the list is reopened the row with that number is
// selected. Titles may have changed in the editor, so the lists and PARAM_TEXT are recomputed
// before the guard goes back to 1 and the preview is redrawn.
void TLabelDetailForm::ReloadAfterEditor(db::DataSet &list, int num) {
    PreviewGuard = -1;
    db::Status s = ReopenDataSet(list);
    if (s.ok()) {
        (void)list.Locate({"NUM"}, {db::Value(num)});
        (&list == &qryBar ? bars_ : logos_)->ShowCurrent();
    }
    if (s.ok())
        s = RecomputeParamTexts();
    ShowLogoPicture();
    PreviewGuard = 1;
    if (!s.ok())
        ShowFailure(s);
    BindParamList();
    RefreshPreview();
}

// Reloads the lists, rewrites PARAM_TEXT and requeries the open element data sets, keeping their
// rows; the first failure stops the later steps. Both element grids are brought to their current
// rows whatever the outcome.
db::Status TLabelDetailForm::RecomputeParamTexts() {
    TMainData *data = TMainData::Instance();
    db::Status s = labeldata::LoadParamLists(data->BaseConnect, data->DataConnect, lists_);
    if (s.ok())
        s = labeldata::UpdateParamText(data->BaseConnect, labelId_, lists_);
    for (db::DataSet *ds : {&qryNormal, &qryTotal})
        if (s.ok() && ds->IsOpen())
            s = RequeryKeepPosition(*ds, "LABEL_DETAIL_ID");
    normal_->ShowCurrent();
    total_->ShowCurrent();
    return s;
}

// The row as edited is checked against the database in the current work mode, and any refusal is
// turned into one message headed strLOGO_REFUSED. Problems not named in the switch are reported as
// a missing number.
std::optional<std::string> TLabelDetailForm::LogoBeforePost() {
    labeldata::LogoRow row;
    row.logoId = qryLogo.Get("LOGO_ID").AsInt64();
    row.num = qryLogo.Get("NUM").AsInt64();
    row.title = qryLogo.Get("TITLE").AsText();
    auto text = [this](const char *id) { return siLangRT.Text(QString::fromLatin1(id)); };
    return CheckRefusal(labeldata::CheckLogoRow(qryLogo.connection(), WorkMode, row), text("strLOGO_REFUSED"),
                        [&text](labeldata::RowProblem p) {
                            switch (p) {
                            case labeldata::RowProblem::kNoTitle:
                                return text("strLOGO_NO_TITLE");
                            case labeldata::RowProblem::kTitleTaken:
                                return text("strLOGO_TITLE_TAKEN");
                            case labeldata::RowProblem::kNumberTaken:
                                return text("strLOGO_NUMBER_TAKEN");
                            default:
                                return text("strLOGO_NO_NUMBER");
                            }
                        });
}

void TLabelDetailForm::LogoAfterPost() {
    // The elements naming the logo show its new title (also when the window closes with the edit).
    const int guard = PreviewGuard;
    PreviewGuard = -1;
    const db::Status s = RecomputeParamTexts();
    PreviewGuard = guard;
    if (!s.ok())
        return ShowFailure(s);
    if (guard != -1) {
        BindParamList();
        RefreshPreview();
    }
}

void TLabelDetailForm::btnBarEditorClick() {
    // The editor opens on the current row's number, and the row with the number it returns is
    // selected afterwards.
    if (const auto &show = ShowFunctions().ShowBarForm)
        ReloadAfterEditor(qryBar, show(int(qryBar.Get("NUM").AsInt64())));
}

void TLabelDetailForm::btnLogoEditorClick() {
    if (const auto &show = ShowFunctions().ShowLogoForm)
        ReloadAfterEditor(qryLogo, show(int(qryLogo.Get("NUM").AsInt64())));
}

void TLabelDetailForm::ShowLogoPicture() {
    // When there is no row or the stored bytes do not decode, the image is null and the picture is
    // cleared.
    const QImage picture = labels::DecodeStoredPicture(qryLogo.Get("LOGO").AsBytes());
    if (picture.isNull())
        imgLogo->clear();
    else
        imgLogo->setPixmap(QPixmap::fromImage(picture));
}

int ShowLabelDetailForm(int64_t labelId, int64_t sizeId) {
    TLabelDetailForm form(labelId, sizeId);
    // A failure to open is shown, but the dialog still runs. The preview's state is saved before
    // the rows are closed.
    if (db::Status s = form.OpenRows(); !s.ok())
        form.siLangRT.Error(DatabaseFailureMessage(s));
    const int result = TSimpleForm::RunModal(form);
    form.Preview->SaveState();
    if (db::Status s = form.CloseRows(); !s.ok())
        form.siLangRT.Error(DatabaseFailureMessage(s));
    return result;
}
