/*
 * Builds the fixed-size language choice dialog: a combo box with 24 x 16 icons for flags, and an
 * OK button that accepts.
 */
#include "frmLangForm.h"

TLangForm::TLangForm(QWidget *parent) : TSimpleForm(QStringLiteral("TLangForm"), parent) {
    setWindowTitle(QStringLiteral("Language - Язык"));
    setFixedSize(187, 88);
    panButton->setFixedHeight(39);
    icbTrans = new QComboBox(panMain);
    icbTrans->setObjectName(QStringLiteral("icbTrans"));
    icbTrans->setGeometry(18, 15, 153, 22);
    icbTrans->setIconSize(QSize(24, 16));
    icbTrans->setAccessibleName(QStringLiteral("icbTrans"));
    btnOK = new QPushButton(QStringLiteral("OK"), panButton);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Centres the 112-pixel button in the 187-pixel width: left edge 37.
    btnOK->setGeometry((187 - 112) / 2, 6, 112, 27);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}
