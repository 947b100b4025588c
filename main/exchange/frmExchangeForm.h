// What the load and totals windows share: a group box with one way over a COM port and one over a
// memory card (a button, its combo box and a result line each), the bars pbProc and pbTotal below it
// (their place kept while they are hidden, so a transfer does not resize the window),
// the wizard's panel panMaster and the exit button. The exit button ends the window with 2, the
// wizard's buttons with 9 (back), 10 (next) and 2 (finish). A window adds its own widgets between the
// steps, in the order they take the focus.
#pragma once

#include "exchangeshared/unitExchangeWindows.h"
#include "startup/frmSimpleForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

class TExchangeForm : public TSimpleForm {
    Q_OBJECT
public:
    struct Layout {
        QString title;     // the window's and the group box's caption
        QString boxName;   // the group box's object name
        QString comButton; // the button of the COM port way, and its object name
        QString comName;
        QString cardButton; // the button of the memory card way, and its object name
        QString cardName;
    };

    TPopupCombo *cbCOM, *cbSD;
    QLabel *panCOM, *panSD;
    QProgressBar *pbProc, *pbTotal;
    QWidget *panMaster = nullptr;
    QPushButton *btnMasterPrev = nullptr, *btnMasterNext = nullptr, *btnMasterExit = nullptr;
    QPushButton *btnExit = nullptr;

    // As a wizard step: the step (text stepId) after the caption and no command buttons; otherwise
    // no wizard panel.
    void ShowAsStep(bool wizard, const char *stepId);

    // True while one of the window's actions (a read, a load, a save) runs.
    bool Acting() const { return acting_; }

protected:
    TExchangeForm(const QString &component, const Layout &layout, QWidget *parent);

    // Held by each action of the window for its whole length. An action asked for while another one
    // runs (its exchange waiting for the scale, its import, its boxes) is refused: the new Action is
    // false and the action does nothing.
    class Action : public TWindowAction {
    public:
        explicit Action(TExchangeForm &form) : TWindowAction(form.acting_) {}
    };

    // The port number chosen in cbCOM; empty after the error box `noPortId`.
    QString ChosenPort(const char *noPortId);
    // Whether a drive is chosen in cbSD; false after the error box `noCardId`.
    bool CardChosen(const char *noCardId);
    // The outcome of a way: its text (okId or failId) in an information or error box, then on `line`.
    void ShowOutcome(QLabel *line, bool ok, const char *okId, const char *failId);

    // panMaster at the end of panMain, its next button reading `nextButton`.
    void AddWizardPanel(const QString &nextButton);
    // A stretch, then btnExit, at the end of panButton.
    void AddExitButton();

    QGroupBox *gbBox;
    QPushButton *btnCOM, *btnSD;
    QVBoxLayout *layMain;    // panMain's: the group box and the bars
    QHBoxLayout *layButtons; // panButton's, empty

private:
    bool acting_ = false;
};
