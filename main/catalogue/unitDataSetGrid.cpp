/*
 * Binds a grid view to a data set through a DataSetModel, keeping one current row and one sort
 * between them. Header clicks reach SortBy through the grid's source-sort hook, which turns the
 * grid's keys into the data set's sort on each column's sort field. Current-row moves go both
 * ways: the grid's CurrentRowChanged moves the model. The model's currentRowChanged, a proxy reset
 * or a refused edit call ShowCurrent, which puts the grid's focus on the data set's row. syncing_
 * keeps each side from echoing the other's move back.
 */
#include "unitDataSetGrid.h"

#include "startup/dmMainData.h"

#include <QItemSelectionModel>

namespace {

// Two sorts match when they are the same length and each pair matches in direction and, ignoring
// case, in field name; for example ["name" asc] matches ["NAME" asc] but not ["NAME" desc] or
// ["NAME" asc, "ID" asc].
bool SameSort(const std::vector<db::SortField> &a, const std::vector<db::SortField> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const db::SortField &x, const db::SortField &y) {
                          return x.descending == y.descending &&
                                 QString::fromStdString(x.field).compare(QString::fromStdString(y.field),
                                                                         Qt::CaseInsensitive) == 0;
                      });
}

} // namespace

TDataSetGrid::TDataSetGrid(db::DataSet &dataSet, grid::GridView *grid, std::vector<Column> columns,
                           QObject *parent)
    : QObject(parent), ds_(dataSet), grid_(grid), columns_(std::move(columns)),
      model_(std::make_unique<db::DataSetModel>(dataSet)) {
    std::vector<db::DataSetModel::Column> modelColumns;
    for (const Column &c : columns_)
        modelColumns.push_back({c.field, c.caption, true});
    model_->SetColumns(std::move(modelColumns));
    // Starts read-only; SetEditable later switches the model, the grid and the selection mode
    // together.
    model_->SetReadOnly(true);
    grid_->SetModel(model_.get());
    grid_->SetStoredValueRole(db::DataSetModel::RawValueRole); // numbers and dates typed in the exports
    grid_->SetReadOnly(true);
    grid_->SetMultiSelect(true);
    grid_->SetFilterBarMode(grid::FilterBarMode::Never);
    for (int c = 0; c < int(columns_.size()); ++c) {
        const Column &col = columns_[size_t(c)];
        grid_->SetColumnCaption(c, col.caption);
        // The grid's column field, which is also what SortDataSet sorts by, is the sort field when
        // one is given.
        grid_->SetColumnField(c, col.sortField.isEmpty() ? col.field : col.sortField);
        if (col.width > 0)
            grid_->SetColumnWidth(c, col.width);
    }
    grid_->SetSourceSort([this](const QList<grid::SortKey> &keys) { SortBy(keys); });

    connect(model_.get(), &db::DataSetModel::currentRowChanged, this, [this](int) { ShowCurrent(); });
    connect(model_.get(), &db::DataSetModel::editFailed, this, [this](const QString &) {
        emit EditFailed(DatabaseFailureMessage(model_->LastFailure()));
        ShowCurrent();
    });
    connect(&grid_->Proxy(), &QAbstractItemModel::modelReset, this, [this] { ShowCurrent(); });
    connect(grid_, &grid::GridView::CurrentRowChanged, this, [this](int sourceRow) {
        // Skips echoes of ShowCurrent, moves to no row, and moves onto the row the data set is
        // already on.
        if (syncing_ || sourceRow < 0 || sourceRow == ds_.RecNo())
            return;
        syncing_ = true;
        const bool moved = model_->setCurrentRow(sourceRow);
        syncing_ = false;
        if (!moved)
            ShowCurrent(); // a row that could not be left keeps the focus
    });
}

TDataSetGrid::~TDataSetGrid() {
    // The sort hook captures this, so it is removed before the object goes; the grid then drops
    // the model, which is about to be destroyed.
    grid_->SetSourceSort({});
    grid_->SetModel(nullptr);
}

int TDataSetGrid::ColumnOf(const QString &field) const {
    // The first match wins, and case is ignored.
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

void TDataSetGrid::SortBy(const QList<grid::SortKey> &keys) {
    if (db::Status s = SortDataSet(keys); !s.ok())
        emit SortFailed(DatabaseFailureMessage(s));
}

db::Status TDataSetGrid::SortDataSet(const QList<grid::SortKey> &keys) {
    std::vector<db::SortField> sort;
    for (const grid::SortKey &k : keys)
        sort.push_back({grid_->ColumnField(k.column).toStdString(), k.order == Qt::DescendingOrder});
    // An unchanged sort returns success without calling SetSort, so the data set is not sorted
    // again.
    if (SameSort(sort, ds_.Sort()))
        return {};
    return ds_.SetSort(std::move(sort));
}

db::Status TDataSetGrid::ApplySort() {
    return SortDataSet(grid_->SortKeys());
}

void TDataSetGrid::ShowCurrent() {
    if (syncing_)
        return;
    const int row = ds_.HasCurrentRow() ? ds_.RecNo() : -1;
    // Without a current row, or when the grid already shows it, the focus is left as it is.
    if (row < 0 || grid_->CurrentSourceRow() == row)
        return;
    syncing_ = true;
    grid_->SetCurrentSourceRow(row);
    syncing_ = false;
}

void TDataSetGrid::SetEditable(bool editable) {
    model_->SetReadOnly(!editable);
    grid_->SetReadOnly(!editable);
    // Editing allows one selected row, and read-only allows several.
    grid_->SetMultiSelect(!editable);
}

std::vector<int64_t> TDataSetGrid::SelectedKeys(std::string_view keyField) const {
    std::vector<int64_t> keys;
    const int field = ds_.FieldIndex(keyField);
    // An unknown key field gives an empty list.
    if (field < 0)
        return keys;
    QList<int> rows = grid_->SelectedSourceRows();
    // With nothing selected, the focused row stands in; with neither, the list stays empty.
    if (rows.isEmpty() && grid_->CurrentSourceRow() >= 0)
        rows << grid_->CurrentSourceRow();
    for (int row : rows)
        if (row >= 0 && row < ds_.RecordCount())
            keys.push_back(ds_.ValueAt(row, field).AsInt64());
    return keys;
}
