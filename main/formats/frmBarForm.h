// "Редактор штрихкодов": the bar-code formats of the user database (number above 0) with their 13
// positions, each a class letter and a digit chosen from the lists of SPR_CHAR and SPR_NUM, under a
// banded header (a band a position); position 13 is the check digit K, 1 and is not edited. The
// record bar saves and cancels; in working mode 1000 it also adds and deletes formats, and the number
// is edited. "Очистить" gives the current format the cleared positions and an empty title,
// "Стандартный" copies a standard format over it.
#pragma once

#include "catalogue/frmRowEditForm.h"

#include <QLabel>

#include <optional>
#include <string>

class TBarForm : public TRowEditForm {
    Q_OBJECT
public:
    // The grid's columns: the key (hidden), number, title, then "1a", "1b" ... "13a", "13b".
    enum Column { colBAR_ID, colNUM, colTITLE, colFirstPosition };

    explicit TBarForm(QWidget *parent = nullptr);

    db::DataSet &qryBar;
    grid::GridView *grBar = nullptr;
    QLabel *labHelp = nullptr;
    QPushButton *btnClear = nullptr, *btnStandard = nullptr, *btnClose = nullptr;

    // The position lists from the user database, the rows opened on `number` (the first row without it).
    db::Status OpenAt(int number) override;

    void btnClearClick();
    void btnStandardClick();

private:
    std::optional<std::string> qryBarBeforePost();
};

// Opens the editor on the format `number`; the number of the format current when it closes.
int ShowBarForm(int number);
