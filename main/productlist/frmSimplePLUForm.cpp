/*
 * Builds the product list window around the query qryPLU: a TDataSetGrid built from the kColumns
 * table shows the query in grPLU, a filter frame above it narrows the same query, and a preview
 * host beside it draws the label of the current row. PreviewGuard decides when that label is
 * redrawn. The query's open and close hooks and the filter's beforeChange set it to -1, and
 * afterScroll redraws only while it is 1. FormCreate and the filter's afterChange set it back to
 * 1. FormCreate must run after the constructor: it applies the translated captions, the price
 * format and the working-mode column rules, then opens qryPLU.
 */
#include "frmSimplePLUForm.h"

#include "base/unitUtils.h"
#include "plu/unitPluList.h"
#include "preview/fraPreviewFrame.h"
#include "preview/unitPreviewHost.h"
#include "startup/dmMainData.h"
#include "startup/frmMainForm.h"
#include "startup/unitDataSetUtils.h"

#include "lang/numbertext.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {

// One grid column: name forms its translation key, field is the data set column it shows, caption
// is the default header text, and width is its starting width. sortField, when not empty, names a
// different column to sort on, as DAT_SALE does.
struct ColumnSpec {
    const char *name; // grPLUView + name
    const char *field;
    const char *caption;
    int width;
    const char *sortField;
};

// The columns in grid order; the last six are taken away in working mode 2000.
constexpr ColumnSpec kColumns[] = {
    {"PLU_ID", "PLU_ID", "", 0, ""},
    {"PLU_NUM", "PLU_NUM", "№ PLU", 40, ""},
    {"CODE_NUM", "CODE_NUM", "Код товара", 40, ""},
    {"PLU_NAME", "PLU_NAME_WATCH", "Наименование", 200, ""},
    {"PLU_CONT", "PLU_CONT_WATCH", "Состав товара", 200, ""},
    {"MAIN_GROUP", "MAIN_GROUP", "№ основной группы", 40, ""},
    {"PLU_PRICE", "PLU_PRICE_DECIMAL", "Цена за ед.", 50, ""},
    // Shown as day.month.year, sorted by the stored date.
    {"DAT_SALE", "DAT_SALE", "Дата реализации", 105, "DAT_SALE_ISO"},
    {"DAYS_USEF", "UPTIME", "Срок годности", 80, ""},
    {"SERT_CODE", "SERT_CODE", "Код органа сертификации", 40, ""},
    {"PACK_WEIG", "PACK_WEIG", "Масса тары (г.)", 45, ""},
    {"LABEL_FMT", "LABEL_FMT", "Формат этикетки", 80, ""},
    {"BARCOD_FMT", "BAR_FMT", "Формат штрихкода", 80, ""},
    {"BARCOD_PR", "BAR_PR", "Префикс штрихкода", 35, ""},
    {"ADVERT", "ADVERT_WATCH", "Информационное сообщение", 150, ""},
    {"1C_CODE", "1C_CODE", "Код 1C", 45, ""},
};
// The Column enum indexes kColumns, so a column added to one but not the other stops the build
// here.
static_assert(std::size(kColumns) == TSimplePLUForm::kColumnCount);

// Translation key of a column's header, for example column colPLU_NUM gives
// "grPLUViewPLU_NUM.Caption", the same key the constructor registers with the default caption.
QString CaptionId(int column) {
    return QStringLiteral("grPLUView%1.Caption").arg(QString::fromLatin1(kColumns[column].name));
}

} // namespace

TSimplePLUForm::TSimplePLUForm(const QString &component, const QString &splitterKey, QWidget *parent)
    : TSimpleForm(component, parent), qryPLU(TMainData::Instance()->BaseConnect) {
    qryPLU.SetSql(std::string(plu::kPluListSql));
    // A query being opened or closed scrolls through rows, and the guard keeps those scrolls from
    // drawing labels.
    qryPLU.events.beforeOpen = [this](db::DataSet &) { PreviewGuard = -1; };
    qryPLU.events.beforeClose = [this](db::DataSet &) { PreviewGuard = -1; };
    // Only a move made while the guard is 1 draws a label, so FormCreate and the filter decide
    // when drawing starts again.
    qryPLU.events.afterScroll = [this](db::DataSet &) {
        if (PreviewGuard == 1)
            RefreshPreview();
    };

    auto *main = new QVBoxLayout(panMain);
    main->setContentsMargins(4, 4, 4, 4);

    panPLU = new QWidget(panMain);
    panPLU->setObjectName(QStringLiteral("panPLU"));
    auto *pan = new QVBoxLayout(panPLU);
    pan->setContentsMargins(0, 0, 0, 0);
    splPreview = new QSplitter(Qt::Horizontal, panPLU);
    pan->addWidget(splPreview);

    gbPLU = new QGroupBox(QStringLiteral("Товары"), splPreview);
    gbPLU->setObjectName(QStringLiteral("gbPLU"));
    auto *gb = new QVBoxLayout(gbPLU);
    grPLU = new grid::GridView(gbPLU);
    grPLU->setObjectName(QStringLiteral("grPLU"));
    grPLU->setAccessibleName(QStringLiteral("grPLU"));
    grPLU->setProperty("noTranslate", true); // its columns are translated by field below
    gb->addWidget(grPLU);
    PreviewFrame = PlacePreviewFrame(splPreview, gbPLU);
    PreviewFrame->chbEtalon->hide();

    std::vector<TDataSetGrid::Column> columns;
    // Each column is both handed to the grid and registered under its caption key with the default
    // text, so FormCreate can read the translated header back.
    for (const ColumnSpec &c : kColumns) {
        columns.push_back({QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width,
                           QString::fromLatin1(c.sortField)});
        siLangRT.Add(QStringLiteral("grPLUView%1.Caption").arg(QString::fromLatin1(c.name)),
                     QString::fromUtf8(c.caption));
    }
    list_ = std::make_unique<TDataSetGrid>(qryPLU, grPLU, std::move(columns));
    connect(list_.get(), &TDataSetGrid::SortFailed, this, [this](const QString &m) { siLangRT.Error(m); });
    // PLU_ID is the row key that CurrentPluId reads, so it stays hidden and the operator cannot
    // show it.
    grPLU->SetColumnVisible(colPLU_ID, false);
    grPLU->SetColumnCustomizable(colPLU_ID, false);
    grPLU->SetFooterCount(colPLU_NUM);
    for (int c : {colPLU_NAME, colPLU_CONT, colADVERT})
        grPLU->SetColumnFont(c, Style());

    gbFilter = new TFilterFrame(*list_, panMain);
    teFilterParam = gbFilter->teFilterParam;
    cbFilterColumn = gbFilter->cbFilterColumn;
    btnClearFilter = gbFilter->btnClearFilter;
    btnClearAllFilter = gbFilter->btnClearAllFilter;
    // While the filter changes the query, redraws are held back; afterChange then allows them and
    // draws the label of the resulting row once.
    gbFilter->beforeChange = [this] { PreviewGuard = -1; };
    gbFilter->afterChange = [this] {
        PreviewGuard = 1;
        RefreshPreview();
    };
    main->addWidget(gbFilter);
    main->addWidget(panPLU, 1);

    // The host draws the label of the current row, or PLU 0 when the list has no row.
    Preview = new TPreviewHost(this, splPreview, PreviewFrame, splitterKey,
                               [this] { RenderLabelPreview(PreviewFrame, 0, CurrentPluId(), ckUser); });
}

TSimplePLUForm::~TSimplePLUForm() {
    // The hooks capture this, so they are dropped first and cannot run while the members are torn
    // down.
    qryPLU.events = {};
    list_.reset(); // the grid's model goes before the data set it shows
}

void TSimplePLUForm::ShowFailure(const db::Status &status) const {
    siLangRT.Error(DatabaseFailureMessage(status));
}

void TSimplePLUForm::FormCreate() {
    TSimpleForm::FormCreate();
    for (int c = 0; c < kColumnCount; ++c)
        grPLU->SetColumnCaption(c, siLangRT.Text(CaptionId(c)));

    // A negative price decimal count is treated as 0 here and in the formatter below.
    const int decimals = std::max(0, SystemSettings.PRICEdecimal);
    // A price that does not convert to a number is shown as an empty cell, not as 0.
    grPLU->SetColumnFormatter(colPLU_PRICE, [decimals](const QVariant &value) {
        bool ok = false;
        const double price = value.toDouble(&ok);
        return ok ? lang::FixedText(price, decimals) : QString();
    });

    // Working mode 2000 hides and locks the last six columns. Mode 3000 lets the operator show
    // them. Any other mode leaves them as the grid has them.
    for (int c : {colPACK_WEIG, colLABEL_FMT, colBARCOD_FMT, colBARCOD_PR, colADVERT, col1C_CODE}) {
        if (WorkMode == 2000) {
            grPLU->SetColumnCustomizable(c, false);
            grPLU->SetColumnVisible(c, false);
        } else if (WorkMode == 3000) {
            grPLU->SetColumnCustomizable(c, true);
        }
    }

    (void)gbFilter->Filter().Clear();
    gbFilter->LoadColumns();

    (void)CloseDataSet(qryPLU);
    // The parameter is set while the query is closed, so the reopen below runs with the current
    // price decimals.
    qryPLU.SetParam("decimal", PowerOfTen(SystemSettings.PRICEdecimal));
    // A failure is shown, but the guard below is still set to 1.
    if (db::Status s = ReopenDataSet(qryPLU); !s.ok())
        ShowFailure(s);
    PreviewGuard = 1;
}

// The value comes from the hidden PLU_ID column of the current row.
int64_t TSimplePLUForm::CurrentPluId() const {
    return qryPLU.HasCurrentRow() ? qryPLU.Get("PLU_ID").AsInt64() : 0;
}

void TSimplePLUForm::RefreshPreview() {
    Preview->RefreshPreview();
}

bool TSimplePLUForm::SaveSplitter() const {
    return Preview->SaveState();
}
