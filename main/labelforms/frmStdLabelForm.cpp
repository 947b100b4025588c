/*
 * Lists the reference database's standard label formats beside a preview and copies the chosen one
 * into the user database as format target_. PickStandardLabel opens the list on a given title,
 * runs it modally and reports whether the dialog was accepted. Copy performs the copy and shows
 * progress in a bar under the grid.
 */
#include "frmStdLabelForm.h"

#include "labeldata/unitFormatCopies.h"
#include "labeldata/unitFormatQueries.h"

#include "preview/fraPreviewFrame.h"
#include "preview/unitPreviewHost.h"
#include "startup/dmMainData.h"
#include "startup/unitWindowProgress.h"

#include <QVBoxLayout>

TStdLabelForm::TStdLabelForm(int target, QWidget *parent)
    : TStdPickForm(QStringLiteral("TStdLabelForm"), labeldata::sql::kStdLabelList,
                   {{QStringLiteral("LABEL_ID"), QString(), 0, {}},
                    {QStringLiteral("NUM"), QStringLiteral("№ формата"), 60, {}},
                    {QStringLiteral("TITLE"), QStringLiteral("Наименование"), 220, {}},
                    {QStringLiteral("SIZE_TITLE"), QStringLiteral("Размер"), 90, {}},
                    {QStringLiteral("DEF"), QStringLiteral("По умолчанию"), 60, {}}},
                   colNUM, "IDS_1", parent),
      target_(target) {
    setWindowTitle(QStringLiteral("Стандартные этикетки"));
    resize(900, 480);
    siLangRT.Add({{"IDS_1", "Вы действительно хотите скопировать этикетку?"},
                  {"IDS_9", "Копирование..."},
                  {"IDS_10", "Этикетка с таким номером не найдена!"}});
    // LABEL_ID and DEF are hidden, and only DEF may be shown again by the user.
    for (int c : {int(colLABEL_ID), int(colDEF)}) {
        grStd->SetColumnVisible(c, false);
        grStd->SetColumnCustomizable(c, c == colDEF);
    }
    // Opening and closing set the guard to -1, so only after PickStandardLabel sets it to 1 does a
    // row move redraw.
    qryStd.events.beforeOpen = [this](db::DataSet &) { PreviewGuard = -1; };
    qryStd.events.beforeClose = [this](db::DataSet &) { PreviewGuard = -1; };
    qryStd.events.afterScroll = [this](db::DataSet &) {
        if (PreviewGuard == 1)
            RefreshPreview();
    };

    auto *main = new QVBoxLayout(panMain);
    splPreview = new QSplitter(Qt::Horizontal, panMain);
    auto *left = new QWidget(splPreview);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // The base's grid is moved into the left pane beside the preview.
    grStd->setParent(left);
    leftLayout->addWidget(grStd, 1);
    pbProc = new QProgressBar(left);
    pbProc->setObjectName(QStringLiteral("pbProc"));
    pbProc->hide();
    leftLayout->addWidget(pbProc);
    PreviewFrame = PlacePreviewFrame(splPreview, left);
    main->addWidget(splPreview);
    // The preview draws the current standard format from the reference database.
    Preview = new TPreviewHost(this, splPreview, PreviewFrame, QStringLiteral("splStdLabel"), [this] {
        RenderLabelPreview(PreviewFrame, qryStd.Get("LABEL_ID").AsInt64(), 0, ckReference);
    });
    FormCreate();
}

void TStdLabelForm::RefreshPreview() {
    if (qryStd.HasCurrentRow())
        Preview->RefreshPreview();
}

// The progress object lives only in the inner block, so it is gone before TellCopy reports the
// outcome, with IDS_10 as the not-found text.
bool TStdLabelForm::Copy() {
    TMainData *data = TMainData::Instance();
    labeldata::StandardLabel standard{qryStd.Get("LABEL_ID").AsInt64(), qryStd.Get("TITLE").AsText(),
                                      qryStd.Get("SIZE_ID").AsInt64()};
    labeldata::CopyResult copy;
    {
        TWindowProgress progress(pbProc, nullptr, &siLangRT, TWindowProgress::BarText::kCaption);
        copy = labeldata::CopyStandardLabel(data->BaseConnect, data->DataConnect, target_, standard, WorkMode,
                                            &progress, siLangRT.Text(QStringLiteral("IDS_9")).toStdString());
    }
    return TellCopy(copy, "IDS_10");
}

// The guard turns 1 only after the list opened on title. The result is true only for an accepted
// dialog, and the rows are closed before returning.
bool PickStandardLabel(int target, const QString &title) {
    TStdLabelForm form(target);
    if (db::Status s = form.OpenAt(title.toStdString()); !s.ok())
        form.siLangRT.Error(DatabaseFailureMessage(s));
    form.PreviewGuard = 1;
    const bool copied = TSimpleForm::RunModal(form) == QDialog::Accepted;
    form.Preview->SaveState();
    form.CloseRows();
    return copied;
}
