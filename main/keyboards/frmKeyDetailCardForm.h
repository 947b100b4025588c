// "Программирование клавиши": the product a key calls up, chosen in the product list.
#pragma once

#include "productlist/frmSimplePLUForm.h"

class TKeyDetailCardForm : public TSimplePLUForm {
    Q_OBJECT
public:
    explicit TKeyDetailCardForm(QWidget *parent = nullptr);

    QPushButton *btnAccept, *btnCancel;
    int Key = 0, Layout = 0;

    void btnAcceptClick();
};

// Lets the operator pick the product of key `key` of layout `layout`; true when one was assigned.
bool ShowKeyDetailCardForm(int key, int layout);
