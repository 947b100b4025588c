// "Стандартные логотипы": the logos of the reference database with the current one's picture; the
// chosen one is copied over a logo of the user database (PickStandardLogo).
#pragma once

#include "catalogue/frmStdPickForm.h"

#include <QLabel>

class TStdLogoForm : public TStdPickForm {
    Q_OBJECT
public:
    explicit TStdLogoForm(int target, QWidget *parent = nullptr);

    QLabel *imgLogo = nullptr;

protected:
    bool Copy() override;

private:
    void ShowPicture();
    int target_;
};

// Shows the standard logos on the one titled `title` (the target's) and copies the chosen one over the
// user database's logo `target`; true when it was copied.
bool PickStandardLogo(int target, const QString &title);
