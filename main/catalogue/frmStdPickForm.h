// The base of the windows that pick a standard row of the reference database and copy it into the user
// database: a read-only grid over the standard rows with a footer that counts them, "Применить" and
// "Выход" (Cancel). "Применить" or a double click on a row asks the window's question; Yes runs the
// window's copy (Copy), and a copy that succeeded ends the window with OK. A copy that failed says why
// and leaves the window open. A derived window puts the grid into its own layout (beside a picture, a
// help text or a preview).
#pragma once

#include "catalogue/unitDataSetGrid.h"
#include "startup/dmMainData.h"
#include "startup/frmSimpleForm.h"

#include "db/dataset.h"
#include "grid/gridview.h"

#include <memory>
#include <string>
#include <vector>

class TStdPickForm : public TSimpleForm {
    Q_OBJECT
public:
    // The rows of `sql` on the reference database, shown in `columns`; `question`: the text identifier
    // of the question before a copy; `countColumn`: the column whose footer counts the rows.
    TStdPickForm(const QString &component, std::string_view sql, std::vector<TDataSetGrid::Column> columns,
                 int countColumn, const char *question, QWidget *parent = nullptr);
    ~TStdPickForm() override;

    db::DataSet qryStd;
    grid::GridView *grStd = nullptr;
    QPushButton *btnApply = nullptr, *btnExit = nullptr;

    TDataSetGrid &List() const { return *list_; }
    // Opens the rows and moves to the first row with that title (the target's), if any.
    db::Status OpenAt(const std::string &title);
    // Closes the rows.
    void CloseRows();
    // Opens the rows on `title`, shows the window modally and closes the rows; true when it copied.
    bool RunOn(const QString &title);

    void btnApplyClick();

protected:
    // The copy of the current row; true when it was copied (the window then ends with OK). A failure
    // is shown here.
    virtual bool Copy() = 0;
    // Tells why a copy (a labeldata::CopyResult) did not happen: a target number that no row has in
    // the window's text `noTargetId`, a failure in the data module's words. True when it copied.
    template <class Result> bool TellCopy(const Result &copy, const char *noTargetId) {
        if (copy.outcome == decltype(copy.outcome)::kNoTarget)
            siLangRT.Error(siLangRT.Text(QString::fromLatin1(noTargetId)));
        else if (!copy.Copied())
            siLangRT.Error(DatabaseFailureMessage(copy.status));
        return copy.Copied();
    }

private:
    std::unique_ptr<TDataSetGrid> list_;
    QString question_;
};
