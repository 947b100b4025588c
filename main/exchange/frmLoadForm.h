// "Загрузка весов": builds the scale data files and sends them to the standard scale over a COM port,
// or writes them to a memory card.
#pragma once

#include "frmSimpleForm.h"
#include "unitExchangeWindows.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

class TLoadForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TLoadForm(QWidget *parent = nullptr);

    QGroupBox *gbLoad;
    QPushButton *btnLoadCOM, *btnLoadSD;
    TPopupCombo *cbCOM, *cbSD;
    QLabel *panCOM, *panSD;
    QProgressBar *pbProc, *pbTotal;
    QPushButton *btnExit;
    QWidget *panMaster;
    QPushButton *btnMasterPrev, *btnMasterNext, *btnMasterExit;

    void btnLoadCOMClick();
    void btnLoadSDClick();
};
