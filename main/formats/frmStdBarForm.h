// "Стандартные штрихкоды": the bar-code formats of the reference database with their 13 positions; the
// chosen one is copied over a bar-code format of the user database (PickStandardBarcode).
#pragma once

#include "catalogue/frmStdPickForm.h"

#include <QLabel>

class TStdBarForm : public TStdPickForm {
    Q_OBJECT
public:
    explicit TStdBarForm(int target, QWidget *parent = nullptr);

    QLabel *labHelp = nullptr;

protected:
    bool Copy() override;

private:
    int target_;
};

// Shows the standard formats on the one titled `title` (the target's) and copies the chosen one over
// the user database's format `target`; true when it was copied.
bool PickStandardBarcode(int target, const QString &title);
