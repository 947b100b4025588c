/*
 * Sets up a pick window over the standard rows on DataConnect. It has a single-select, unsorted
 * grid with a footer that counts rows, and "Применить" and "Выход" buttons. RunOn opens the rows
 * at the target's title, runs the window modally and closes the rows. It returns true only when
 * the dialog ended Accepted, which here happens only after a confirmed Copy that returned true.
 */
#include "frmStdPickForm.h"

#include "startup/dmMainData.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TStdPickForm::TStdPickForm(const QString &component, std::string_view sql,
                           std::vector<TDataSetGrid::Column> columns, int countColumn, const char *question,
                           QWidget *parent)
    : TSimpleForm(component, parent), qryStd(TMainData::Instance()->DataConnect),
      question_(QString::fromLatin1(question)) {
    qryStd.SetSql(std::string(sql));
    grStd = new grid::GridView(panMain);
    grStd->setObjectName(QStringLiteral("grStd"));
    grStd->setAccessibleName(QStringLiteral("grStd"));
    list_ = std::make_unique<TDataSetGrid>(qryStd, grStd, std::move(columns));
    grStd->SetMultiSelect(false);
    grStd->SetSortingEnabled(false);
    grStd->SetFooterCount(countColumn);

    auto *buttons = new QHBoxLayout(panButton);
    buttons->addStretch(1);
    btnApply = new QPushButton(QStringLiteral("Применить"), panButton);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnExit = new QPushButton(QStringLiteral("Выход"), panButton);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addWidget(btnApply);
    buttons->addWidget(btnExit);
    connect(btnApply, &QPushButton::clicked, this, &TStdPickForm::btnApplyClick);
    // "Выход" rejects, and a double click presses "Применить", so both paths go through the same
    // checks.
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(grStd, &grid::GridView::CellDoubleClicked, this, [this] { btnApply->click(); });
}

TStdPickForm::~TStdPickForm() {
    // Emptying the data set's handlers keeps them from reaching this window while it is destroyed.
    qryStd.events = {};
    list_.reset(); // the grid's model goes before the data set it shows
}

db::Status TStdPickForm::OpenAt(const std::string &title) {
    if (db::Status s = qryStd.Open(); !s.ok())
        return s;
    (void)qryStd.Locate({"TITLE"}, {db::Value(title)});
    list_->ShowCurrent();
    grStd->Table().setFocus(); // the list is where the operator starts
    return {};
}

void TStdPickForm::CloseRows() {
    qryStd.Close();
}

bool TStdPickForm::RunOn(const QString &title) {
    if (db::Status s = OpenAt(title.toStdString()); !s.ok())
        siLangRT.Error(DatabaseFailureMessage(s));
    const bool copied = RunModal(*this) == QDialog::Accepted;
    CloseRows();
    return copied;
}

void TStdPickForm::btnApplyClick() {
    // Without a current row there is nothing to copy, so nothing is asked.
    if (!qryStd.HasCurrentRow())
        return;
    if (siLangRT.Confirm(siLangRT.Text(question_)) != dialogs::Answer::Yes)
        return;
    // A failed Copy leaves the window open for another choice.
    if (Copy())
        accept();
}
