// A Qt table model over a DataSet, for the grids.
//
// Rows are the data set's visible rows (filter and sort applied); columns are a chosen list of
// fields with captions, of which only the visible ones are model columns. Values are shown as
// text; the bytes of ScaleText BLOB columns (names ending in _SCALE) are shown through the
// scale code page. Edits go through the data set: setData moves to the row (posting a pending
// change elsewhere), enters Edit and sets the field; Post/Cancel stay with the caller (the
// record edit bar). The model follows the data set: resets on open/close/requery/sort/filter,
// row inserts and removals, changed rows, and reports the current row.
//
// Threads: the GUI thread only, like the data set it shows. The data set must outlive the model.
#pragma once

#include "dataset.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace db {

class DataSetModel : public QAbstractTableModel, private DataSetObserver {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
        bool visible = true;
    };
    // data(..., RawValueRole): the stored value as a QVariant (qlonglong, double, QString,
    // QByteArray for blobs, invalid for null).
    static constexpr int RawValueRole = Qt::UserRole + 1;

    explicit DataSetModel(DataSet &dataSet, QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSet &dataSet() const { return ds_; }

    // The columns in order. An empty list shows every field of the data set under its own name.
    void SetColumns(std::vector<Column> columns);
    const std::vector<Column> &Columns() const { return columns_; }
    void SetColumnVisible(const QString &field, bool visible);
    // Model column of a field; -1 when hidden or unknown.
    int ColumnOfField(const QString &field) const;
    QString FieldOfColumn(int column) const;

    // A read-only model refuses every edit (the data set's own rules apply otherwise).
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    static bool IsScaleTextField(const QString &field);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Sorts the data set by that one column (multi-column sorts: DataSet::SetSort).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The failure editFailed told last, for a caller that words it in the program's texts.
    const Status &LastFailure() const { return lastFailure_; }

public slots:
    // Moves the data set's current row (posting a pending change); false when that fails.
    bool setCurrentRow(int row);

signals:
    void currentRowChanged(int row);
    void stateChanged(db::DataSetState state);
    // An edit or move was refused (a handler's message, a database or conversion error).
    void editFailed(const QString &message);

private:
    void DataSetAboutToReset() override;
    void DataSetReset() override;
    void RowAboutToBeInserted(int pos) override;
    void RowInserted(int pos) override;
    void RowAboutToBeRemoved(int pos) override;
    void RowRemoved(int pos) override;
    void RowChanged(int pos) override;
    void CurrentChanged(int pos) override;
    void StateChanged(DataSetState state) override;

    void Remap(); // visible columns -> field indexes
    QString Text(const Value &value, bool scaleText) const;
    bool Fail(const Status &status);

    DataSet &ds_;
    std::vector<Column> columns_;
    bool autoColumns_ = true;
    std::vector<int> visibleFields_;     // model column -> field index (-1 when unknown)
    std::vector<size_t> visibleColumns_; // model column -> index in columns_
    bool readOnly_ = false;
    Status lastFailure_;
    bool resetting_ = false;
};

} // namespace db
