// A window with the two bars of long work and a button, as the load dialog has them, for the tests of
// work that runs on a window's progress.
#pragma once

#include "startup/frmSimpleForm.h"

#include <QProgressBar>
#include <QPushButton>

class BarsWindow : public TSimpleForm {
public:
    BarsWindow() : TSimpleForm(QStringLiteral("LoadWindow")) {
        button = new QPushButton(QStringLiteral("Загрузить"), panMain);
        pbProc = new QProgressBar(panMain);
        pbTotal = new QProgressBar(panMain);
        FormCreate();
    }
    QPushButton *button;
    QProgressBar *pbProc, *pbTotal;
};
