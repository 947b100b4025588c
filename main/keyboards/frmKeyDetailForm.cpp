/*
 * Shows the keys of one keyboard layout in a read-only, multi-select grid over qryKeyDetail and
 * lets the operator assign, clear or auto-fill them. OpenLayout must run before the form is shown:
 * it stores Layout and opens the query with the layout number and the program's product-not-found
 * text. Each action writes through the keyboards functions on the user connection and then
 * requeries, keeping the focused row where it can. Report turns a failed status into an error box.
 * ShowKeyDetailForm chooses between plain use and the wizard step, where the panel's buttons end
 * the dialog with 9, 10 or 2.
 */
#include "frmKeyDetailForm.h"

#include "frmKeyDetailCardForm.h"
#include "unitKeyboards.h"

#include "startup/dmMainData.h"
#include "startup/frmMainForm.h"
#include "startup/unitDataSetUtils.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
db::Connection &UserDb() {
    return TMainData::Instance()->BaseConnect;
}
} // namespace

TKeyDetailForm::TKeyDetailForm(QWidget *parent)
    : TSimpleForm(QStringLiteral("TKeyDetailForm"), parent), qryKeyDetail(UserDb()) {
    setWindowTitle(QStringLiteral("Программирование клавиатуры"));
    siLangRT.Add({{"IDS_0", "Необходимо выбрать клавишу!"},
                  {"IDS_1", "Вы уверены что хотите очистить выбранную группу клавиш?"},
                  {"IDS_2", "Вы уверены что хотите очистить клавишу?"},
                  {"IDS_8", "Вы уверены, что хотите провести автозаполнение?"},
                  {"IDS_11", " (Шаг 3 из 5)"}});
    // Only the query text is set here; its parameters are set in OpenLayout each time a layout
    // opens.
    qryKeyDetail.SetSql(std::string(keyboards::kKeyDetailSql));

    auto *main = new QVBoxLayout(panMain);
    auto *group = new QGroupBox(QStringLiteral("Клавиатура"), panMain);
    group->setObjectName(QStringLiteral("gbKeyDetail"));
    auto *inner = new QVBoxLayout(group);
    grKeyDetail = new grid::GridView(group);
    grKeyDetail->setObjectName(QStringLiteral("grKeyDetail"));
    inner->addWidget(grKeyDetail);
    main->addWidget(group);
    const struct {
        const char *field, *caption;
    } columns[] = {{"NO_KEY", "№ клавиши"},
                   {"PLU_NUM", "№ PLU"},
                   {"CODE_NUM", "Код товара"},
                   {"PLU_NAME_WATCH", "Наименование товара"},
                   {"PLU_CONT_WATCH", "Состав товара"}};
    std::vector<TDataSetGrid::Column> list;
    for (const auto &c : columns)
        list.push_back({QString::fromLatin1(c.field), QString::fromUtf8(c.caption), 0, {}});
    // The grid adapter reads its columns by field name from qryKeyDetail, so the field names above
    // must match the columns of kKeyDetailSql.
    keys_ = std::make_unique<TDataSetGrid>(qryKeyDetail, grKeyDetail, std::move(list));
    grKeyDetail->SetReadOnly(true);
    grKeyDetail->SetMultiSelect(true);
    grKeyDetail->SetFooterCount(0);
    // Columns 3 and 4 are the product's name and content, the two text columns of the list above.
    grKeyDetail->SetColumnFont(3, Style());
    grKeyDetail->SetColumnFont(4, Style());

    auto *buttons = new QHBoxLayout(panButton);
    auto *button = &AddNamedButton;
    btnEditor = button(panButton, buttons, "btnEditor", "Изменить");
    btnClear = button(panButton, buttons, "btnClear", "Очистить");
    btnFill = button(panButton, buttons, "btnFill", "Автозаполнение");
    buttons->addStretch(1);
    btnClose = button(panButton, buttons, "btnClose", "Закрыть");
    panMaster = new QWidget(panButton);
    panMaster->setObjectName(QStringLiteral("panMaster"));
    auto *master = new QHBoxLayout(panMaster);
    master->setContentsMargins(0, 0, 0, 0);
    btnMasterPrev = button(panMaster, master, "btnMasterPrev", " < Предыдущий");
    btnMasterNext = button(panMaster, master, "btnMasterNext", "Следующий >");
    btnMasterExit = button(panMaster, master, "btnMasterExit", "Завершить");
    buttons->addWidget(panMaster);

    connect(btnEditor, &QPushButton::clicked, this, &TKeyDetailForm::btnEditorClick);
    connect(btnClear, &QPushButton::clicked, this, &TKeyDetailForm::btnClearClick);
    connect(btnFill, &QPushButton::clicked, this, &TKeyDetailForm::btnFillClick);
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // In the wizard the modal result carries the chosen step (9 back, 10 next, 2 end), and
    // ShowKeyDetailForm returns it unchanged.
    connect(btnMasterPrev, &QPushButton::clicked, this, [this] { done(9); });
    connect(btnMasterNext, &QPushButton::clicked, this, [this] { done(10); });
    connect(btnMasterExit, &QPushButton::clicked, this, [this] { done(2); });
    connect(grKeyDetail, &grid::GridView::CellDoubleClicked, this, [this] { btnEditorClick(); });
    resize(750, 500);
    FormCreate();
}

TKeyDetailForm::~TKeyDetailForm() {
    // The grid adapter is destroyed before the query it reads is closed.
    keys_.reset();
    qryKeyDetail.Close();
}

bool TKeyDetailForm::Report(const db::Status &status) const {
    if (!status.ok())
        siLangRT.Error(DatabaseFailureMessage(status));
    return status.ok();
}

bool TKeyDetailForm::OpenLayout(int layout) {
    Layout = layout;
    // The query is closed before its parameters change and is opened again with them.
    qryKeyDetail.Close();
    // The query's CASE shows this text as the name of a key whose PLU_NUM no product has.
    qryKeyDetail.SetParam("plu_not_found", TMainData::Instance()->Msg("strPLU_NOT_FOUND").toStdString());
    qryKeyDetail.SetParam("key_num", layout);
    return Report(qryKeyDetail.Open());
}

void TKeyDetailForm::btnEditorClick() {
    // An empty layout has no key to give a product to.
    if (!qryKeyDetail.HasCurrentRow()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_0")));
        return;
    }
    const int key = int(qryKeyDetail.Get("NO_KEY").AsInt64());
    // The requery runs only when a product was assigned, and it keeps the row with the same
    // KEY_DETAIL_ID focused.
    if (ShowKeyDetailCardForm(key, Layout))
        Report(RequeryKeepPosition(qryKeyDetail, "KEY_DETAIL_ID"));
}

void TKeyDetailForm::btnClearClick() {
    if (!qryKeyDetail.HasCurrentRow()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_0")));
        return;
    }
    // The focused key counts as selected.
    std::vector<int64_t> ids = keys_->SelectedKeys("KEY_DETAIL_ID");
    // Example: with rows 5 and 7 selected and focus on 9, ids becomes {5, 7, 9}; with focus on 7
    // it stays {5, 7}, so no id is listed twice.
    const int64_t focused = qryKeyDetail.Get("KEY_DETAIL_ID").AsInt64();
    if (std::find(ids.begin(), ids.end(), focused) == ids.end())
        ids.push_back(focused);
    const QString question =
        siLangRT.Text(ids.size() == 1 ? QStringLiteral("IDS_2") : QStringLiteral("IDS_1"));
    if (siLangRT.Confirm(question) != dialogs::Answer::Yes)
        return;
    std::vector<int> keys;
    // The selection holds KEY_DETAIL_ID values but ClearKeys takes key numbers, so every row of
    // the query is scanned to map the chosen ids to their NO_KEY.
    for (int pos = 0; pos < qryKeyDetail.RecordCount(); ++pos) {
        const int64_t id = qryKeyDetail.ValueAt(pos, qryKeyDetail.FieldIndex("KEY_DETAIL_ID")).AsInt64();
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            keys.push_back(int(qryKeyDetail.ValueAt(pos, qryKeyDetail.FieldIndex("NO_KEY")).AsInt64()));
    }
    Report(keyboards::ClearKeys(UserDb(), Layout, keys));
    // The requery runs even when clearing failed, so the grid shows what the database holds; the
    // selection is then emptied.
    Report(RequeryKeepPosition(qryKeyDetail, "KEY_DETAIL_ID"));
    grKeyDetail->SelectSourceRows({});
}

void TKeyDetailForm::btnFillClick() {
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_8"))) != dialogs::Answer::Yes)
        return;
    // One UPDATE gives every key of the layout the product of its own number and frees the keys
    // without one.
    Report(keyboards::FillLayout(UserDb(), Layout));
    Report(RequeryKeepPosition(qryKeyDetail, "KEY_ID"));
}

int ShowKeyDetailForm(int layout, bool wizard) {
    TKeyDetailForm form;
    if (wizard) {
        // In the wizard the step text joins the title and Закрыть is hidden, leaving the
        // navigation panel; otherwise that panel is hidden.
        form.setWindowTitle(form.windowTitle() + form.siLangRT.Text(QStringLiteral("IDS_11")));
        form.btnClose->hide();
    } else {
        form.panMaster->hide();
    }
    // A failed open has already shown its error, so 0 is returned without showing the form.
    if (!form.OpenLayout(layout))
        return 0;
    const int result = TSimpleForm::RunModal(form);
    form.qryKeyDetail.Close();
    return result;
}
