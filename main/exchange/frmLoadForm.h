// "Загрузка весов": builds the scale data files and sends them to the standard scale over a COM port,
// or writes them to a memory card.
#pragma once

#include "frmExchangeForm.h"

class TLoadForm : public TExchangeForm {
    Q_OBJECT
public:
    explicit TLoadForm(QWidget *parent = nullptr);

    QGroupBox *gbLoad;
    QPushButton *btnLoadCOM, *btnLoadSD;

    void btnLoadCOMClick();
    void btnLoadSDClick();
};
