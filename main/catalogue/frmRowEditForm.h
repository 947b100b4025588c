// The base of the windows that edit the numbered rows of one table of the user database in place (the
// bar-code formats, the logos, the label formats): the rows in a data set on the user database, the
// editable grid over them (column 0 the hidden key, column 1 the number) with the record bar, a refused
// edit shown in an error box, and the question when the window is left with a changed row (Yes saves,
// No drops, Cancel stays). Rows are added and deleted, and the number is edited, only in working mode
// 1000, where the standard rows are edited. The grid and the record bar are made on panMain; a derived
// window puts them into its own layout and gives its columns their own settings.
#pragma once

#include "catalogue/unitDataSetGrid.h"
#include "startup/fraControlFrame.h"
#include "startup/frmSimpleForm.h"

#include "db/dataset.h"
#include "grid/gridview.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TRowEditForm : public TSimpleForm {
    Q_OBJECT
public:
    // The rows of `sql`, saved into `table` by its key `keyField`; the grid named `gridName` shows them
    // in `columns`, and its number column takes what matches `numberPattern`.
    TRowEditForm(const QString &component, std::string_view sql, const char *table, const char *keyField,
                 const char *gridName, std::vector<TDataSetGrid::Column> columns,
                 const QString &numberPattern, QWidget *parent = nullptr);
    ~TRowEditForm() override;

    TControlFrame *ControlFrame = nullptr;

    TDataSetGrid &List() const { return *list_; }
    // Opens the rows on the one numbered `number` (the first row without it).
    virtual db::Status OpenAt(int number);
    // The number of the current row; 0 without one.
    int CurrentNum() const;
    // Opens the rows on `number`, shows the window modally and closes the rows; the number of the row
    // current when it closed.
    int RunAt(int number);

    void done(int result) override;

protected:
    enum { colKey, colNumber };

    db::DataSet &Rows() { return rows_; }
    grid::GridView *RowGrid() const { return grid_; }
    // The question on leaving a changed row: the texts `changed` and `save`, one line each.
    void SetLeaveQuestion(const char *changed, const char *save);
    void ShowFailure(const db::Status &status) const;
    // Before an action on the current row: false without one, or when its pending edit was refused
    // (shown).
    bool SaveCurrent();
    // Empties the current row: `clear` gets its key and the empty-row title of its kind (TitleKind)
    // and number.
    db::Status
    ClearCurrent(int titleKind,
                 const std::function<db::Status(db::Connection &, int64_t, const std::string &)> &clear);
    // Copies a standard row over the current one through `pick` (its number and title; true when it
    // copied); true when it did. The rows are not read again here.
    bool PickStandard(const std::function<bool(int, const QString &)> &pick);
    // Reads the rows again and returns to the same row.
    db::Status Requery();

private:
    db::DataSet rows_;
    std::string keyField_;
    grid::GridView *grid_ = nullptr;
    std::unique_ptr<TDataSetGrid> list_;
    QString changedText_, saveText_;
};
