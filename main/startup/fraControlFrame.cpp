/*
 * Builds the record edit bar's four buttons, all disabled at first, and keeps them in step with
 * one data set it observes. SetDataSet swaps the observation and refreshes the buttons; each state
 * change from the data set reaches dsControlStateChange through StateChanged. The clicks forward
 * to Append, Post, Cancel and Delete, and any failed status is shown through the frame's
 * translator.
 */
#include "fraControlFrame.h"

#include "dmMainData.h"
#include "fraControlFrameTexts.h"

TControlFrame::TControlFrame(QWidget *parent)
    : QWidget(parent), siLangRT(QStringLiteral("TControlFrame"), lang::Dispatcher::Instance(), this) {
    setObjectName(QStringLiteral("TControlFrame"));
    setFixedHeight(40);
    panControl = new QWidget(this);
    panControl->setObjectName(QStringLiteral("panControl"));
    panControl->setGeometry(0, 0, 420, 40);
    QFont bold = font();
    bold.setBold(true);
    panControl->setFont(bold);
    // Each entry gives the member to fill, its object name, its built-in caption and its left
    // edge; the buttons sit 100 pixels apart.
    const struct {
        QPushButton **button;
        const char *name, *caption;
        int x;
    } buttons[] = {{&btnAdd, "btnAdd", "Добавить", 20},
                   {&btnDelete, "btnDelete", "Удалить", 120},
                   {&btnSave, "btnSave", "Записать", 220},
                   {&btnCancel, "btnCancel", "Отменить", 320}};
    for (const auto &b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.caption), panControl);
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
        (*b.button)->setGeometry(b.x, 6, 85, 27);
        (*b.button)->setEnabled(false);
    }
    RegisterControlFrameTexts(siLangRT);
    siLangRT.Bind(this);
    connect(btnAdd, &QPushButton::clicked, this, &TControlFrame::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TControlFrame::btnDeleteClick);
    connect(btnSave, &QPushButton::clicked, this, &TControlFrame::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TControlFrame::btnCancelClick);
}

TControlFrame::~TControlFrame() {
    // Stops observing the data set before the frame goes away.
    SetDataSet(nullptr);
}

void TControlFrame::SetDataSet(db::DataSet *dataSet) {
    if (dataSet_)
        dataSet_->RemoveObserver(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AddObserver(this);
    // Refreshes at once, so a null data set disables every button.
    dsControlStateChange();
}

void TControlFrame::StateChanged(db::DataSetState) {
    dsControlStateChange();
}

void TControlFrame::dsControlStateChange() {
    const db::DataSetState state = dataSet_ ? dataSet_->State() : db::DataSetState::Inactive;
    // A state not named here leaves the buttons as they were.
    switch (state) {
    case db::DataSetState::Inactive:
        for (QPushButton *b : {btnAdd, btnDelete, btnSave, btnCancel})
            b->setEnabled(false);
        break;
    case db::DataSetState::Browse:
        btnAdd->setEnabled(true);
        btnDelete->setEnabled(true);
        btnSave->setEnabled(false);
        btnCancel->setEnabled(false);
        break;
    case db::DataSetState::Edit:
    case db::DataSetState::Insert:
        btnAdd->setEnabled(false);
        btnDelete->setEnabled(false);
        btnSave->setEnabled(true);
        btnCancel->setEnabled(true);
        break;
    }
}

void TControlFrame::ReportFailure(const db::Status &status) {
    // An ok status shows nothing.
    if (!status.ok())
        siLangRT.Error(DatabaseFailureMessage(status));
}

void TControlFrame::btnAddClick() {
    if (dataSet_)
        ReportFailure(dataSet_->Append());
}

void TControlFrame::btnSaveClick() {
    if (dataSet_)
        ReportFailure(dataSet_->Post());
}

// Cancel returns no status, so nothing is reported.
void TControlFrame::btnCancelClick() {
    if (dataSet_)
        dataSet_->Cancel();
}

void TControlFrame::btnDeleteClick() {
    if (!dataSet_)
        return;
    // An empty data set is told as such instead of attempting a delete.
    if (dataSet_->IsEmpty()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_0")));
        return;
    }
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_1"))) != dialogs::Answer::Yes)
        return;
    const db::Status deleted = dataSet_->Delete();
    // A delete refused because other rows refer to the record gets the frame's own message.
    if (deleted.code() == db::ErrorCode::Referenced)
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_2")));
    else
        ReportFailure(deleted); // any other reason is told as it is
}
