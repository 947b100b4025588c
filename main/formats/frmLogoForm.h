// "Редактор логотипов": the logo rows of the user database (logos above 0, the certification-mark
// pictures below 0) with the current row's picture beside the list. "Загрузить" takes a picture file
// into the current row: only a one-bit bitmap of 128 x 64 dots is taken, and it is stored in the plain
// form the writer of the scale files reads (labeldata/unitLogoPicture.h); anything else is refused at
// once and the row stays as it was. "Очистить" empties the current logo. The record bar saves and
// cancels; in working mode 1000 it also adds and deletes rows, and the number is edited.
#pragma once

#include "catalogue/frmRowEditForm.h"
#include "scalefiles/result.h"

#include <QLabel>

#include <optional>
#include <string>

class TLogoForm : public TRowEditForm {
    Q_OBJECT
public:
    enum Column { colLOGO_ID, colNUM, colTITLE };

    explicit TLogoForm(QWidget *parent = nullptr);

    db::DataSet &qryLogo;
    grid::GridView *grLogo = nullptr;
    QLabel *imgLogo = nullptr; // the current row's picture, 132 x 68, stretched
    QLabel *labHelp = nullptr;
    QPushButton *btnClear = nullptr, *btnLoad = nullptr, *btnStandard = nullptr, *btnClose = nullptr;

    db::Status OpenAt(int number) override;

    void btnLoadClick();
    void btnClearClick();
    void btnStandardClick();

private:
    std::optional<std::string> qryLogoBeforePost();
    // The refusal of a picture that is no logo: its first line, then the four lines of what a logo is.
    // A refused picture: the reason, then the lines that tell what a logo must be.
    QString PictureRefusal(const char *id) const;
    QString PictureRefusal(const scalefiles::Error &refusal) const;
    QString PictureRefusal(QString text) const;
    void ShowPicture();
};

// Opens the editor on the logo `number`; the number of the logo current when it closes.
int ShowLogoForm(int number);
