// A grid over a data set that other windows walk too (a list and its card): the grid shows the data
// set's own rows, in the data set's own order. Read-only unless made editable.
//
//   - Sorting: a click on a column header sets the grid's sort keys (arrows, "FIELD DESC,FIELD" text)
//     and the data set sorts its rows by the columns' fields, so "next" and "previous" of whoever walks
//     the data set follow what the grid shows; numbers sort as numbers, texts without regard to case.
//   - Filtering belongs to the data set too (its field conditions, e.g. a filter bar's ColumnFilter):
//     its record count and navigation follow the filter.
//   - The current row is one: moving in the grid moves the data set, and a move of the data set (by a
//     card, a requery, a locate) moves the grid's focus.
//   - The selection is handed out as key values, top to bottom.
//   - Editable (SetEditable): the cells of the data set's writable fields are edited in place, one row
//     at a time and one row selected; an edit puts the data set in edit state and leaving the row posts
//     it. A refused edit, post or move is reported by EditFailed, and the grid's focus stays on the data
//     set's row.
//
// Column k of the grid is entry k of the column list. Threads: the window thread; the data set must
// outlive the object.
#pragma once

#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "grid/gridview.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TDataSetGrid : public QObject {
    Q_OBJECT
public:
    struct Column {
        QString field;   // the data set's field shown
        QString caption; // header text
        int width = 0;   // 0: the grid's default
        // The field the column sorts by, when not the one shown (a date shown as text sorts by its
        // stored value); it is also the name in the sort text.
        QString sortField;
    };

    TDataSetGrid(db::DataSet &dataSet, grid::GridView *grid, std::vector<Column> columns,
                 QObject *parent = nullptr);
    ~TDataSetGrid() override;

    db::DataSet &DataSet() const { return ds_; }
    grid::GridView *Grid() const { return grid_; }
    db::DataSetModel &Model() const { return *model_; }
    const std::vector<Column> &Columns() const { return columns_; }
    // The grid column of a field shown; -1 when none.
    int ColumnOf(const QString &field) const;

    // The key values of the selected rows, top to bottom as the grid shows them. With no row selected,
    // the focused row's key alone; with neither, nothing.
    std::vector<int64_t> SelectedKeys(std::string_view keyField) const;
    // Sorts the data set by the grid's keys again (after someone else changed its sort).
    db::Status ApplySort();
    // Puts the grid's focus on the data set's current row.
    void ShowCurrent();
    // Edits in place (single selection) or read-only (the default, several rows selectable).
    void SetEditable(bool editable);

signals:
    // An edit, a post or a move of an editable grid was refused; the message is the data set's.
    void EditFailed(const QString &message);
    // The data set's sort failed (a column whose field is missing).
    void SortFailed(const QString &message);

private:
    void SortBy(const QList<grid::SortKey> &keys);
    db::Status SortDataSet(const QList<grid::SortKey> &keys);

    db::DataSet &ds_;
    grid::GridView *grid_;
    std::vector<Column> columns_;
    std::unique_ptr<db::DataSetModel> model_;
    bool syncing_ = false;
};
