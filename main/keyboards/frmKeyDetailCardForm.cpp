/*
 * A product-choice dialog, built on the simple product list form, that writes the chosen product's
 * number to one key of one layout. ShowKeyDetailCardForm refuses to open on an empty product base,
 * sets Key and Layout before the modal run and saves the splitter afterwards. btnAcceptClick is
 * reached by the button or by a double click on a row; it needs a current row, writes through
 * keyboards::AssignKey and closes with Accepted only when that write succeeded.
 */
#include "frmKeyDetailCardForm.h"

#include "unitKeyboards.h"

#include "startup/dmMainData.h"

#include <QHBoxLayout>

TKeyDetailCardForm::TKeyDetailCardForm(QWidget *parent)
    : TSimplePLUForm(QStringLiteral("TKeyDetailCardForm"), QStringLiteral("splKeyDetailCard"), parent) {
    setWindowTitle(QStringLiteral("Программирование клавиши"));
    siLangRT.Add({{"IDS_0", "База товаров пуста."},
                  {"IDS_1", "Введите товары по кнопке \"База товаров\" в главном окне."},
                  {"IDS_4", "Необходимо выбрать товар!"}});
    auto *buttons = new QHBoxLayout(panButton);
    buttons->addStretch(1);
    btnAccept = new QPushButton(QStringLiteral("Принять"), panButton);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), panButton);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnAccept);
    buttons->addWidget(btnCancel);
    connect(btnAccept, &QPushButton::clicked, this, &TKeyDetailCardForm::btnAcceptClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(grPLU, &grid::GridView::CellDoubleClicked, this, [this] { btnAcceptClick(); });
    FormCreate();
}

void TKeyDetailCardForm::btnAcceptClick() {
    if (!qryPLU.HasCurrentRow()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_4")));
        return;
    }
    const int plu = int(qryPLU.Get("PLU_NUM").AsInt64());
    // A failed write shows the database message and leaves the dialog open, so the operator can
    // pick again or cancel.
    if (db::Status s = keyboards::AssignKey(TMainData::Instance()->BaseConnect, Layout, Key, plu); !s.ok()) {
        siLangRT.Error(DatabaseFailureMessage(s));
        return;
    }
    done(QDialog::Accepted);
}

bool ShowKeyDetailCardForm(int key, int layout) {
    TKeyDetailCardForm form;
    if (form.qryPLU.IsEmpty()) {
        form.siLangRT.Error(form.siLangRT.Text(QStringLiteral("IDS_0")) + QStringLiteral("\n\r") +
                            form.siLangRT.Text(QStringLiteral("IDS_1")));
        return false;
    }
    // Key and Layout must be set before RunModal, because btnAcceptClick reads them when the
    // operator accepts.
    form.Key = key;
    form.Layout = layout;
    const int result = TSimpleForm::RunModal(form);
    form.SaveSplitter();
    return result == QDialog::Accepted;
}
