/*
 * Builds the totals frame: a group box with a visible banded grid and a hidden export grid, each
 * over its own read-only model created in Bind. The texts are registered once in the constructor
 * under per-field keys and applied again whenever the dispatcher reports a language or text
 * change. Column and band captions take effect only after Bind has created the models, which is
 * why Bind ends by applying them. HideScaleBand and LogIdOf need Bind to have run.
 */
#include "fraLogFrame.h"

#include "startup/frmSimpleForm.h"

#include <algorithm>

#include <QVBoxLayout>

namespace {

// The order here is the grid's column order: Bind and ApplyGridTexts index fields and captions by
// position, and kBands refers to these positions.
const std::vector<db::DataSetModel::Column> kLogColumns{
    {"BALANCE", "Весы"},
    {"LOG_ID", "LOG_ID"},
    {"PLU_NUM", "№ PLU"},
    {"PLU_NAME", "Наименование"},
    {"DAY_WEIGHT", "Масса, грамм"},
    {"DAY_COUNT", "Кол-во"},
    {"MONTH_WEIGHT", "Масса, грамм"},
    {"MONTH_COUNT", "Кол-во"},
    {"TRANS_DATE", "Дата"},
    {"CREATE_DATE", "Дата"},
};

// The captions of the export view. They are registered and applied, but this grid is never shown.
const std::vector<db::DataSetModel::Column> kCsvColumns{
    {"PLU_NUM", "№ PLU"},
    {"PLU_NAME", "Наименование товара итогов"},
    {"DAY_WEIGHT", "Масса за день"},
    {"DAY_COUNT", "Кол-во взвешиваний за день"},
    {"MONTH_WEIGHT", "Вес за месяц"},
    {"MONTH_COUNT", "Кол-во взвешиваний за месяц"},
    {"TRANS_DATE", "Время последнего взвешивания"},
    {"CREATE_DATE", "Дата создания"},
    {"BALANCE", "Наименование весов"},
    {"LABEL_FMT", "№ формата этикетки"},
    {"BAR_FMT", "№ формата ШК"},
    {"PLU_STAT", "Центровка наименования"},
    {"BAR_PR", "Префикс ШК"},
    {"PLU_PRICE", "Цена за кг"},
    {"PACK_WEIG", "Масса тары (г)"},
    {"MAIN_GROUP", "№ основной группы"},
    {"DAT_SALE", "Дата реализации"},
    {"SERT_CODE", "Код сертификации"},
    {"CODE_NUM", "Код товара"},
    {"1C_CODE", "Код 1C"},
    {"UPTIMEDAY", "Срок годности (дни)"},
    {"UPTIMEHOUR", "Срок годности (часы)"},
    {"UPTIMEMIN", "Срок годности (минуты)"},
    {"UPTIME", "Срок годности (строка)"},
    {"PLU_NAME_WATCH", "Наименование"},
    {"PLU_CONT_WATCH", "Состав товара"},
    {"ADVERT_WATCH", "Инф. сообщение"},
};

// The bands of the operator's view over its columns (by position in kLogColumns); band 0 has no caption.
struct BandDef {
    const char *caption;
    QList<int> columns;
};
// Band 0 covers column 0 (BALANCE) and has no caption. It is skipped when the texts are registered
// and gets an empty caption in ApplyGridTexts.
const BandDef kBands[] = {{"", {0}},
                          {"Товар", {1, 2, 3}},
                          {"Итоги за день", {4, 5}},
                          {"Итоги за месяц", {6, 7}},
                          {"Последнее взвешивание", {8}},
                          {"Загружено", {9}}};

// For example, view grLogView and field PLU_NUM give the key grLogViewPLU_NUM.Caption.
QString ColumnId(const char *view, const QString &field) {
    return QString::fromLatin1(view) + field + QStringLiteral(".Caption");
}
// Band 2 gives the key grLogViewBand2.Caption.
QString BandId(int band) {
    return QStringLiteral("grLogViewBand%1.Caption").arg(band);
}

} // namespace

void RegisterLogFrameTexts(lang::Translator &translator) {
    translator.Add(QStringLiteral("TLogFrame.Caption"), QStringLiteral("Журнал"));
    for (const auto &c : kLogColumns)
        translator.Add(ColumnId("grLogView", c.field), QString(c.caption));
    // Starts at 1 because band 0 has no caption to translate.
    for (int b = 1; b < int(std::size(kBands)); ++b)
        translator.Add(BandId(b), QString::fromUtf8(kBands[b].caption));
    for (const auto &c : kCsvColumns)
        translator.Add(ColumnId("grLogCSVView", c.field), QString(c.caption));
}

TLogFrame::TLogFrame(QWidget *parent)
    : QGroupBox(QStringLiteral("Журнал"), parent),
      siLangRT(QStringLiteral("TLogFrame"), lang::Dispatcher::Instance(), this) {
    setObjectName(QStringLiteral("TLogFrame"));
    RegisterLogFrameTexts(siLangRT);
    connect(&siLangRT.Owner(), &lang::Dispatcher::LanguageChanged, this, &TLogFrame::ApplyTexts);
    connect(&siLangRT.Owner(), &lang::Dispatcher::TextsChanged, this, &TLogFrame::ApplyTexts);
    auto *layout = new QVBoxLayout(this);
    grLog = new grid::GridView(this);
    grLog->setObjectName(QStringLiteral("grLog"));
    grLog->setAccessibleName(QStringLiteral("grLog"));
    grLog->setProperty("noTranslate", true); // its columns and bands are translated by field here
    layout->addWidget(grLog);
    grLogCSVView = new grid::GridView(this);
    grLogCSVView->setObjectName(QStringLiteral("grLogCSVView"));
    grLogCSVView->setProperty("noTranslate", true);
    // The export grid is kept out of the layout and stays hidden; it holds the export view's
    // model.
    grLogCSVView->hide();
    ApplyTexts();
}

void TLogFrame::ApplyTexts() {
    setTitle(siLangRT.Text(QStringLiteral("TLogFrame.Caption")));
    ApplyGridTexts();
    siLangRT.NameForScreenReaders(this);
}

void TLogFrame::ApplyGridTexts() {
    // Before Bind both models are null, so the null checks let ApplyTexts run from the constructor
    // and set only the title.
    if (model_) {
        for (int c = 0; c < int(kLogColumns.size()); ++c)
            grLog->SetColumnCaption(c, siLangRT.Text(ColumnId("grLogView", kLogColumns[size_t(c)].field)));
        QList<grid::Band> bands;
        for (int b = 0; b < int(std::size(kBands)); ++b)
            bands.append({b == 0 ? QString() : siLangRT.Text(BandId(b)), kBands[b].columns});
        grLog->SetBands(bands);
    }
    if (csvModel_)
        for (int c = 0; c < int(kCsvColumns.size()); ++c)
            grLogCSVView->SetColumnCaption(
                c, siLangRT.Text(ColumnId("grLogCSVView", kCsvColumns[size_t(c)].field)));
}

// Detaches the models before the unique pointers destroy them. Members are destroyed right after
// this body, while the grids, being child widgets, are deleted later by the QGroupBox destructor.
TLogFrame::~TLogFrame() {
    grLog->SetModel(nullptr);
    grLogCSVView->SetModel(nullptr);
}

// Creates both models. It must run before HideScaleBand or LogIdOf, and before any captions can
// reach the grids.
void TLogFrame::Bind(db::DataSet &log, db::DataSet &logCsv, const QString &footerField) {
    model_ = std::make_unique<db::DataSetModel>(log);
    model_->SetColumns(kLogColumns);
    model_->SetReadOnly(true);
    grLog->SetModel(model_.get());
    grLog->SetStoredValueRole(db::DataSetModel::RawValueRole); // numbers and dates typed in the exports
    for (int c = 0; c < int(kLogColumns.size()); ++c)
        grLog->SetColumnField(c, kLogColumns[size_t(c)].field);
    // LOG_ID stays in the model for LogIdOf but is hidden, and the user cannot show it.
    const int logId = model_->ColumnOfField(QStringLiteral("LOG_ID"));
    grLog->SetColumnVisible(logId, false);
    grLog->SetColumnCustomizable(logId, false);
    grLog->SetReadOnly(true);
    grLog->SetMultiSelect(true);
    grLog->SetAutoWidth(true);
    // The window opens wide enough for the fitted columns (within the screen); once shown it keeps
    // its size, and the grid scrolls.
    disconnect(grLog, &grid::GridView::ColumnsFitted, this, nullptr);
    connect(grLog, &grid::GridView::ColumnsFitted, this, [this](int needed) {
        // For example, if the columns need 900 pixels and the grid is 700 wide, the window grows
        // by 200.
        const int extra = needed - grLog->width();
        if (extra > 0)
            WidenBeforeShown(window(), window()->width() + extra);
    });
    grLog->SetFooterVisible(true);
    // The row count goes under the caller's column, found by its field name.
    grLog->SetFooterCount(model_->ColumnOfField(footerField));

    // The export grid gets no field mapping, bands or footer; ApplyGridTexts sets only its
    // captions.
    csvModel_ = std::make_unique<db::DataSetModel>(logCsv);
    csvModel_->SetColumns(kCsvColumns);
    csvModel_->SetReadOnly(true);
    grLogCSVView->SetModel(csvModel_.get());
    grLogCSVView->SetStoredValueRole(db::DataSetModel::RawValueRole);
    ApplyGridTexts();
}

// Needs Bind. The row count moves from the hidden BALANCE column to PLU_NUM, so BALANCE's footer
// is cleared.
void TLogFrame::HideScaleBand() {
    const int balance = model_->ColumnOfField(QStringLiteral("BALANCE"));
    grLog->SetColumnVisible(balance, false);
    grLog->ClearFooter(balance);
    grLog->SetFooterCount(model_->ColumnOfField(QStringLiteral("PLU_NUM")));
}

// sourceRow indexes the model directly, not the view. The raw value is read so that display
// formatting cannot affect the number.
qint64 TLogFrame::LogIdOf(int sourceRow) const {
    const int column = model_->ColumnOfField(QStringLiteral("LOG_ID"));
    return model_->index(sourceRow, column).data(db::DataSetModel::RawValueRole).toLongLong();
}
