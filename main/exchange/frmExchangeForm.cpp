/*
 * Builds the window shared by the load and totals windows. The constructor fills the group box as
 * a four-row grid: the COM button and combo sit on row 0, with the COM result line under them on
 * row 1, and the card button, combo and result line take rows 2 and 3. Below the box, the two bars
 * go into layMain. A subclass then calls AddWizardPanel and AddExitButton, which append to layMain
 * and layButtons, so both must come after this constructor.
 */
#include "frmExchangeForm.h"

#include <QGridLayout>
#include <QHBoxLayout>

TExchangeForm::TExchangeForm(const QString &component, const Layout &layout, QWidget *parent)
    : TSimpleForm(component, parent) {
    setWindowTitle(layout.title);
    AddCardTexts(siLangRT);
    layMain = new QVBoxLayout(panMain);
    gbBox = new QGroupBox(layout.title, panMain);
    gbBox->setObjectName(layout.boxName);
    auto *grid = new QGridLayout(gbBox);
    btnCOM = new QPushButton(layout.comButton, gbBox);
    btnCOM->setObjectName(layout.comName);
    cbCOM = MakePortCombo(gbBox);
    // The outcome lines carry no accessible name of their own: a screen reader reads their text.
    panCOM = new QLabel(gbBox);
    panCOM->setObjectName(QStringLiteral("panCOM"));
    btnSD = new QPushButton(layout.cardButton, gbBox);
    btnSD->setObjectName(layout.cardName);
    cbSD = MakeCardCombo(gbBox);
    panSD = new QLabel(gbBox);
    panSD->setObjectName(QStringLiteral("panSD"));
    grid->addWidget(btnCOM, 0, 0);
    grid->addWidget(cbCOM, 0, 1);
    // The result lines span both columns (column span 2), so a long outcome text is not squeezed
    // into the button's column.
    grid->addWidget(panCOM, 1, 0, 1, 2);
    grid->addWidget(btnSD, 2, 0);
    grid->addWidget(cbSD, 2, 1);
    grid->addWidget(panSD, 3, 0, 1, 2);
    layMain->addWidget(gbBox);
    pbProc = new QProgressBar(panMain);
    pbProc->setObjectName(QStringLiteral("pbProc"));
    pbTotal = new QProgressBar(panMain);
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    // The bars keep their place while hidden, so showing them for a transfer never changes the
    // window's size.
    for (QProgressBar *bar : {pbProc, pbTotal}) {
        QSizePolicy policy = bar->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        bar->setSizePolicy(policy);
        bar->hide();
    }
    layMain->addWidget(pbProc);
    layMain->addWidget(pbTotal);
    // layButtons starts empty. AddExitButton and the subclass's own command buttons append to it
    // in order, which fixes their left-to-right order and their focus order.
    layButtons = new QHBoxLayout(panButton);
}

void TExchangeForm::AddWizardPanel(const QString &nextButton) {
    panMaster = new QWidget(panMain);
    panMaster->setObjectName(QStringLiteral("panMaster"));
    auto *wiz = new QHBoxLayout(panMaster);
    btnMasterPrev = new QPushButton(QStringLiteral(" < Предыдущий"), panMaster);
    btnMasterPrev->setObjectName(QStringLiteral("btnMasterPrev"));
    btnMasterNext = new QPushButton(nextButton, panMaster);
    btnMasterNext->setObjectName(QStringLiteral("btnMasterNext"));
    btnMasterExit = new QPushButton(QStringLiteral("Завершить"), panMaster);
    btnMasterExit->setObjectName(QStringLiteral("btnMasterExit"));
    wiz->addStretch();
    wiz->addWidget(btnMasterPrev);
    wiz->addWidget(btnMasterNext);
    wiz->addWidget(btnMasterExit);
    layMain->addWidget(panMaster);
    // The result of done() is what RunModal returns to the caller, which is how a wizard tells
    // back, next and finish apart. TTotalForm overrides done, so there these buttons can be
    // refused.
    connect(btnMasterPrev, &QPushButton::clicked, this, [this] { done(9); });
    connect(btnMasterNext, &QPushButton::clicked, this, [this] { done(10); });
    connect(btnMasterExit, &QPushButton::clicked, this, [this] { done(2); });
}

void TExchangeForm::AddExitButton() {
    btnExit = new QPushButton(QStringLiteral("Выход"), panButton);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    layButtons->addStretch();
    layButtons->addWidget(btnExit);
    connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
}

// An empty port number means no usable port text in cbCOM. The error box is shown here, so callers
// only test for empty and stop.
QString TExchangeForm::ChosenPort(const char *noPortId) {
    const QString port = PortNumber(cbCOM->currentText());
    if (port.isEmpty())
        siLangRT.Error(siLangRT.Text(QString::fromLatin1(noPortId)));
    return port;
}

bool TExchangeForm::CardChosen(const char *noCardId) {
    return ChosenCard(*cbSD, siLangRT, noCardId);
}

void TExchangeForm::ShowOutcome(QLabel *line, bool ok, const char *okId, const char *failId) {
    ::ShowOutcome(line, siLangRT, ok, okId, failId);
}

// In a wizard, the step text is appended to whatever title the window has now. panButton, which
// holds btnExit and the window's commands, is hidden. Outside a wizard, panMaster is hidden, so
// AddWizardPanel must already have run, or panMaster is still null.
void TExchangeForm::ShowAsStep(bool wizard, const char *stepId) {
    if (wizard) {
        setWindowTitle(windowTitle() + siLangRT.Text(QString::fromLatin1(stepId)));
        panButton->hide();
    } else {
        panMaster->hide();
    }
}
