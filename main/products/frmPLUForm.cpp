/*
 * Builds the product catalogue window and routes Add, Edit and Delete through the product card
 * over the grid's own qryPLU. All three go through OpenCardForSelection: it takes the PLU_IDs from
 * the selection and hands the grid's sort text and data set to OpenPLUCard. It then re-sorts and
 * reopens qryPLU and stands on the id the card returns. Import requeries in place, and the two
 * export entries write the grid under the IDS_31 caption. ShowPLUForm shapes the window for the
 * wizard and the working mode and turns its result into 9, 10 or 2.
 */
#include "frmPLUForm.h"

#include "frmPLUCardForm.h"

#include "plu/unitPluList.h"
#include "startup/dmMainData.h"
#include "startup/unitDataSetUtils.h"
#include "startup/unitWindowProgress.h"
#include "startup/unitWindowServices.h"
#include "startup/unitWindows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>

TPLUForm::TPLUForm(QWidget *parent)
    : TSimplePLUForm(QStringLiteral("TPLUForm"), QStringLiteral("splPLU"), parent) {
    setWindowTitle(QStringLiteral("База товаров"));
    resize(1024, 640);
    siLangRT.Add({{"IDS_0", "База товаров пуста!"},
                  {"IDS_1", "Необходимо выбрать одну или несколько записей!"},
                  {"IDS_5", " (Шаг 2 из 5)"},
                  {"IDS_31", "Товары"}});

    // Hidden until a group delete drives it through the TWindowProgress made in btnDeleteClick.
    pbDelete = new QProgressBar(panMain);
    pbDelete->setObjectName(QStringLiteral("pbDelete"));
    pbDelete->hide();
    panMain->layout()->addWidget(pbDelete);

    QBoxLayout *buttons = ButtonRow();
    btnImport = AddButton("btnImport", "Импорт");
    btnExport = MakeExportButton(panButton, {[this] { miExcelClick(); }, [this] { miTextClick(); }, {}});
    btnExport->menu()->setObjectName(QStringLiteral("PopupMenu"));
    buttons->addWidget(btnExport);
    btnAdd = AddButton("btnAdd", "Добавить");
    btnEdit = AddButton("btnEdit", "Редактировать");
    btnDelete = AddButton("btnDelete", "Удалить");
    buttons->addStretch(1);
    btnExit = AddButton("btnExit", "Выход");

    // The wizard's own buttons: ShowPLUForm hides this panel outside the wizard, and their results
    // 9 and 10 leave ShowPLUForm unchanged.
    panMaster = new QWidget(panButton);
    panMaster->setObjectName(QStringLiteral("panMaster"));
    auto *master = new QHBoxLayout(panMaster);
    master->setContentsMargins(0, 0, 0, 0);
    auto masterButton = [this, master](const char *name, const char *text) {
        return AddNamedButton(panMaster, master, name, text);
    };
    btnMasterPrev = masterButton("btnMasterPrev", " < Предыдущий");
    btnMasterNext = masterButton("btnMasterNext", "Следующий >");
    btnMasterExit = masterButton("btnMasterExit", "Завершить");
    buttons->addWidget(panMaster);

    connect(btnAdd, &QPushButton::clicked, this, &TPLUForm::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TPLUForm::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TPLUForm::btnDeleteClick);
    connect(btnImport, &QPushButton::clicked, this, &TPLUForm::btnImportClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
    connect(btnMasterPrev, &QPushButton::clicked, this, [this] { done(9); });
    connect(btnMasterNext, &QPushButton::clicked, this, [this] { done(10); });
    connect(btnMasterExit, &QPushButton::clicked, this, [this] { done(2); });
    // A double click goes through the Edit button, so it opens the card exactly as the button
    // does.
    connect(grPLU, &grid::GridView::CellDoubleClicked, this, [this] { btnEdit->click(); });

    FormCreate();
}

std::vector<int64_t> TPLUForm::GetSelectedPluIds() const {
    // An empty list yields {0} rather than nothing, so Add on an empty catalogue still has an id
    // for the card to stand on.
    if (qryPLU.IsEmpty())
        return {0};
    return PLUList().SelectedKeys("PLU_ID");
}

void TPLUForm::OpenCardForSelection(int mode, core::Progress *progress) {
    if (qryPLU.IsEmpty() && (mode == plu::pcmEdit || mode == plu::pcmDelete)) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_0")));
        return;
    }
    std::vector<int64_t> ids = GetSelectedPluIds();
    // Add works on one product only: the first selected id is kept, e.g. {7, 3} becomes {7}.
    if (mode == plu::pcmAdd)
        ids = {ids.empty() ? 0 : ids.front()};
    if (ids.empty()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_1")));
        return;
    }
    // PreviewGuard stays -1 while the card walks and re-sorts qryPLU, and goes back to 1 only once
    // the row is settled, just before RefreshPreview.
    PreviewGuard = -1;
    const QString sortText = grPLU->SortText();
    const int64_t id = OpenPLUCard(mode, ids, progress, sortText, qryPLU);

    (void)PLUList().ApplySort();
    if (db::Status s = ReopenDataSet(qryPLU); !s.ok())
        ShowFailure(s);
    // The returned id is 0 for an empty data set and may be gone after a delete; either way the
    // first row is taken.
    if (!qryPLU.Locate({"PLU_ID"}, {db::Value(id)}))
        (void)qryPLU.First();
    PLUList().ShowCurrent();
    repaint();
    // Lets the pending repaint run before the preview is drawn.
    QApplication::processEvents();
    PreviewGuard = 1;
    RefreshPreview();
}

void TPLUForm::btnAddClick() {
    OpenCardForSelection(plu::pcmAdd, nullptr);
}

void TPLUForm::btnEditClick() {
    OpenCardForSelection(plu::pcmEdit, nullptr);
}

void TPLUForm::btnDeleteClick() {
    // The progress object lives only for this call, so pbDelete is driven only while this delete
    // runs.
    TWindowProgress progress(nullptr, pbDelete, &siLangRT, TWindowProgress::BarText::kCaption);
    OpenCardForSelection(plu::pcmDelete, &progress);
}

void TPLUForm::btnImportClick() {
    if (const auto &show = ShowFunctions().ShowImportForm)
        show();
    // Requeried whether or not an import window was shown, keeping the current PLU_ID row.
    if (db::Status s = RequeryKeepPosition(qryPLU, "PLU_ID"); !s.ok())
        ShowFailure(s);
    repaint();
    QApplication::processEvents();
    PreviewGuard = 1;
    RefreshPreview();
}

void TPLUForm::miExcelClick() {
    ExportGridToExcel(*grPLU, siLangRT.Text(QStringLiteral("IDS_31")));
}

void TPLUForm::miTextClick() {
    ExportGridToText(*grPLU, siLangRT.Text(QStringLiteral("IDS_31")));
}

int ShowPLUForm(bool wizard) {
    TPLUForm form;
    if (wizard) {
        form.setWindowTitle(form.windowTitle() + form.siLangRT.Text(QStringLiteral("IDS_5")));
        form.btnExit->hide();
    } else {
        // Outside the wizard only the exit button closes the window, so the Prev/Next panel is
        // hidden.
        form.panMaster->hide();
    }
    if (WorkMode == 2000)
        form.btnImport->hide();
    // Nothing to import with until the import window is part of the program.
    form.btnImport->setEnabled(bool(ShowFunctions().ShowImportForm));
    // Working mode 1000 leaves only editing: import, export, add and delete are off, and an empty
    // base gets the standard product so Edit has a row to open.
    if (WorkMode == 1000) {
        for (QWidget *w : {static_cast<QWidget *>(form.btnImport), static_cast<QWidget *>(form.btnExport),
                           static_cast<QWidget *>(form.btnAdd), static_cast<QWidget *>(form.btnDelete)})
            w->setEnabled(false);
        if (form.qryPLU.IsEmpty()) {
            if (db::Status s = core::cmdInsertPLU(TMainData::Instance()->BaseConnect, plu::StandardProduct());
                !s.ok())
                form.siLangRT.Error(DatabaseFailureMessage(s));
            if (db::Status s = RequeryKeepPosition(form.qryPLU, "PLU_ID"); !s.ok())
                form.siLangRT.Error(DatabaseFailureMessage(s));
        }
    }
    int result = TSimpleForm::RunModal(form);
    // Any other result becomes 2, the exit result.
    if (result != 9 && result != 10)
        result = 2;
    form.SaveSplitter();
    return result;
}
