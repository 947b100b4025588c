/*
 * Presents a DataSet's visible rows as a Qt table. The constructor registers the model as an
 * observer of the data set, and Remap turns the column list into field indexes for the visible
 * model columns. data, flags and setData read and write through those indexes. setData moves the
 * cursor, enters Edit and converts the edited text by the column's declared type before calling
 * Set. The observer callbacks turn the data set's resets, row inserts, removals and changes into
 * the matching Qt model notifications, and each refused step goes through Fail, which keeps the
 * status and emits editFailed.
 */
#include "datasetmodel.h"

#include "codepage/codepage.h"

#include <QByteArray>

namespace db {

DataSetModel::DataSetModel(DataSet &dataSet, QObject *parent) : QAbstractTableModel(parent), ds_(dataSet) {
    ds_.AddObserver(this);
    // Maps at once, so a data set that is already open shows its fields; without a SetColumns
    // call, every field becomes a column.
    Remap();
}

DataSetModel::~DataSetModel() {
    // Unregistering stops the data set from calling back into a destroyed model, which is why the
    // data set must still exist here.
    ds_.RemoveObserver(this);
}

bool DataSetModel::IsScaleTextField(const QString &field) {
    return field.endsWith(QLatin1String("_SCALE"), Qt::CaseInsensitive);
}

void DataSetModel::SetColumns(std::vector<Column> columns) {
    beginResetModel();
    // An empty list turns on automatic columns, which Remap rebuilds from the data set's fields at
    // every reset.
    autoColumns_ = columns.empty();
    columns_ = std::move(columns);
    Remap();
    endResetModel();
}

void DataSetModel::SetColumnVisible(const QString &field, bool visible) {
    for (auto &c : columns_) {
        // Only the first column whose field matches, ignoring case, is changed; nothing resets
        // when the visibility is already as asked or the field is unknown.
        if (c.field.compare(field, Qt::CaseInsensitive) == 0 && c.visible != visible) {
            beginResetModel();
            c.visible = visible;
            Remap();
            endResetModel();
            return;
        }
    }
}

void DataSetModel::Remap() {
    // In automatic mode columns_ is rebuilt from the fields, each one visible and captioned with
    // its own name.
    if (autoColumns_) {
        columns_.clear();
        for (int f = 0; f < ds_.FieldCount(); ++f) {
            const QString name = QString::fromStdString(ds_.FieldName(f));
            columns_.push_back({name, name, true});
        }
    }
    visibleFields_.clear();
    visibleColumns_.clear();
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].visible)
            continue;
        // A field the data set lacks maps to -1, and data then shows nothing in that column.
        visibleFields_.push_back(ds_.FieldIndex(columns_[i].field.toStdString()));
        visibleColumns_.push_back(i);
    }
}

// Searches only the visible columns, so a hidden field gives -1 just like an unknown one.
int DataSetModel::ColumnOfField(const QString &field) const {
    for (size_t c = 0; c < visibleColumns_.size(); ++c)
        if (columns_[visibleColumns_[c]].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

QString DataSetModel::FieldOfColumn(int column) const {
    if (column < 0 || column >= int(visibleColumns_.size()))
        return {};
    return columns_[visibleColumns_[size_t(column)]].field;
}

int DataSetModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ds_.RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(visibleFields_.size());
}

QString DataSetModel::Text(const Value &value, bool scaleText) const {
    // Null shows as empty text. A blob shows only for scale text columns, its bytes converted from
    // the scale code page to UTF-8, and is empty otherwise; numbers go through AsText.
    switch (value.type()) {
    case ValueType::Null:
        return {};
    case ValueType::Text:
        return QString::fromUtf8(value.Text().data(), qsizetype(value.Text().size()));
    case ValueType::Blob:
        if (!scaleText)
            return {};
        return QString::fromStdString(codepage::BytesToUtf8(value.Bytes()));
    default:
        return QString::fromStdString(value.AsText());
    }
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int field = visibleFields_[size_t(index.column())];
    if (field < 0)
        return {};
    const Value &v = ds_.ValueAt(index.row(), field);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Display and edit text are the same, so an editor starts from the text the grid shows.
        return Text(v, v.type() == ValueType::Blob && IsScaleTextField(FieldOfColumn(index.column())));
    case RawValueRole:
        switch (v.type()) {
        case ValueType::Null:
            return {};
        case ValueType::Integer:
            return QVariant(qlonglong(v.Int()));
        case ValueType::Real:
            return QVariant(v.Real());
        case ValueType::Text:
            return QVariant(QString::fromUtf8(v.Text().data(), qsizetype(v.Text().size())));
        case ValueType::Blob:
            return QVariant(QByteArray(v.Bytes().data(), qsizetype(v.Bytes().size())));
        }
        return {};
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(visibleColumns_.size()))
        return columns_[visibleColumns_[size_t(section)]].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int field = index.column() < columnCount() ? visibleFields_[size_t(index.column())] : -1;
    if (!readOnly_ && ds_.IsWritable(field))
        f |= Qt::ItemIsEditable;
    return f;
}

// Always returns false, so callers can write return Fail(s).
bool DataSetModel::Fail(const Status &status) {
    lastFailure_ = status;
    emit editFailed(QString::fromStdString(status.message()));
    return false;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // flags already checks readOnly_ and the field's writability, so a refused cell changes
    // nothing.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int field = visibleFields_[size_t(index.column())];
    // Moving first posts any pending change on the old row; when that post fails, the edit is
    // dropped and editFailed reports why.
    if (index.row() != ds_.RecNo())
        if (Status s = ds_.MoveTo(index.row()); !s)
            return Fail(s);
    // Already in Edit or Insert, the new value joins the same edit buffer.
    if (ds_.State() == DataSetState::Browse)
        if (Status s = ds_.Edit(); !s)
            return Fail(s);

    Value v;
    const QString text = value.toString();
    const QString decl = QString::fromStdString(ds_.FieldDeclType(field)).toUpper();
    // Scale text is stored as code-page bytes; a character outside the code page fails the edit
    // rather than being stored as '?'.
    if (IsScaleTextField(FieldOfColumn(index.column()))) {
        bool lossless = true;
        std::string bytes = codepage::Utf8ToBytes(text.toStdString(), '?', &lossless);
        if (!lossless)
            return Fail(Status(ErrorCode::NotInCodePage, "The text holds characters the scale cannot show"));
        v = Value::Blob(bytes);
    } else if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray b = value.toByteArray();
        v = Value::Blob(std::string_view(b.constData(), size_t(b.size())));
    } else if (text.isEmpty() && !decl.contains(QLatin1String("CHAR")) &&
               !decl.contains(QLatin1String("TEXT")) && !decl.contains(QLatin1String("CLOB"))) {
        // Example: clearing an INTEGER or DATE cell gives null, while a VARCHAR cell keeps the
        // empty text.
        v = Value(); // an emptied number or date is null
    } else if (decl.contains(QLatin1String("INT"))) {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        // Text that does not parse, such as "12a", is kept as text for Set to take or refuse; " 42
        // " becomes 42 after trimming.
        v = ok ? Value(int64_t(n)) : Value(text.toStdString());
    } else if (decl.contains(QLatin1String("REAL")) || decl.contains(QLatin1String("FLOA")) ||
               decl.contains(QLatin1String("DOUB"))) {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        v = ok ? Value(d) : Value(text.toStdString());
    } else {
        v = Value(text.toStdString());
    }
    if (Status s = ds_.Set(field, std::move(v)); !s)
        return Fail(s);
    return true;
}

void DataSetModel::sort(int column, Qt::SortOrder order) {
    const QString field = FieldOfColumn(column);
    if (field.isEmpty())
        return;
    // One column replaces any multi-column sort, and the data set's reset reloads the view.
    if (Status s = ds_.SetSort({{field.toStdString(), order == Qt::DescendingOrder}}); !s)
        Fail(s);
}

bool DataSetModel::setCurrentRow(int row) {
    if (row == ds_.RecNo())
        return true;
    if (Status s = ds_.MoveTo(row); !s)
        return Fail(s);
    return true;
}

void DataSetModel::DataSetAboutToReset() {
    // resetting_ pairs a single beginResetModel with a single endResetModel, even if the data set
    // announces a reset twice.
    if (!resetting_) {
        resetting_ = true;
        beginResetModel();
    }
}

void DataSetModel::DataSetReset() {
    // Remap runs on every reset because an open or requery can change the fields; the model reset
    // is ended only when one was begun.
    Remap();
    if (resetting_) {
        resetting_ = false;
        endResetModel();
    }
}

void DataSetModel::RowAboutToBeInserted(int pos) {
    // The data set reports one row at pos, first before the change and then after it.
    beginInsertRows({}, pos, pos);
}

void DataSetModel::RowInserted(int) {
    endInsertRows();
}

void DataSetModel::RowAboutToBeRemoved(int pos) {
    beginRemoveRows({}, pos, pos);
}

void DataSetModel::RowRemoved(int) {
    endRemoveRows();
}

void DataSetModel::RowChanged(int pos) {
    // Every cell of the row is reported changed, from the first to the last model column.
    if (pos >= 0 && pos < rowCount() && columnCount() > 0)
        emit dataChanged(index(pos, 0), index(pos, columnCount() - 1));
}

void DataSetModel::CurrentChanged(int pos) {
    emit currentRowChanged(pos);
}

void DataSetModel::StateChanged(DataSetState state) {
    emit stateChanged(state);
}

} // namespace db
