// The language choice of the first start.
#pragma once

#include "frmSimpleForm.h"

#include <QComboBox>

class TLangForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TLangForm(QWidget *parent = nullptr);
    QComboBox *icbTrans;
    QPushButton *btnOK;
};
