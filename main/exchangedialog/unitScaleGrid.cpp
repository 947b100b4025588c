/*
 * Implements the scale grid model and the helpers that caption its columns and fill its look-up
 * lists. The model wraps a data set, colours each row by its STATUS field and lets only the named
 * fields be edited, and edits to LOAD also depend on STATUS. Column captions are registered with a
 * translator under a per-field key and later read back by that key when the model's columns are
 * set, so AddScaleColumnTexts must run before SetScaleColumns. Look-up choices run a two-column
 * query and collect key and text pairs.
 */
#include "unitScaleGrid.h"

#include "db/statement.h"

#include <QColor>

TScaleGridModel::TScaleGridModel(db::DataSet &dataSet, QSet<QString> editable)
    : DataSetModel(dataSet), editable_(std::move(editable)) {}

// A row counts as answered only when STATUS is exactly 1; 0 or any other value reads as not
// answered.
bool TScaleGridModel::Answered(int row) const {
    const db::DataSet &ds = dataSet();
    return ds.ValueAt(row, ds.FieldIndex("STATUS")).AsInt64() == 1;
}

Qt::ItemFlags TScaleGridModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = DataSetModel::flags(index);
    if (!editable_.contains(FieldOfColumn(index.column())))
        f &= ~Qt::ItemIsEditable;
    return f;
}

QVariant TScaleGridModel::data(const QModelIndex &index, int role) const {
    if (role == Qt::BackgroundRole)
        return Answered(index.row()) ? QColor(192, 220, 192) : QColor(Qt::white);
    if (role == Qt::ForegroundRole)
        return QColor(Qt::black);
    return DataSetModel::data(index, role);
}

bool TScaleGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!editable_.contains(FieldOfColumn(index.column())))
        return false;
    // A nonzero LOAD on a row whose STATUS is not 1 is written as 0, and the base model's result
    // is returned. Clearing the tick always passes through.
    if (FieldOfColumn(index.column()) == QLatin1String("LOAD") && !Answered(index.row()) &&
        value.toInt() != 0)
        return DataSetModel::setData(index, 0, role);
    return DataSetModel::setData(index, value, role);
}

namespace {

QString CaptionKey(const char *field) {
    return QStringLiteral("grConfView%1.Caption").arg(QString::fromLatin1(field));
}

} // namespace

void AddScaleColumnTexts(lang::Translator &texts, std::span<const ScaleColumn> columns) {
    for (const ScaleColumn &c : columns)
        if (c.visible)
            texts.Add(CaptionKey(c.field), QString::fromUtf8(c.caption));
}

void SetScaleColumns(db::DataSetModel &model, const lang::Translator &texts,
                     std::span<const ScaleColumn> columns) {
    std::vector<db::DataSetModel::Column> list;
    for (const ScaleColumn &c : columns)
        list.push_back({QString::fromLatin1(c.field),
                        c.visible ? texts.Text(CaptionKey(c.field)) : QString::fromLatin1(c.field),
                        c.visible});
    model.SetColumns(std::move(list));
}

namespace {

db::Status Choices(db::Connection &conn, const char *sql, bool withNumber, QList<grid::LookupItem> &items) {
    items.clear();
    db::Statement st(conn, sql);
    while (st.Next()) {
        const qlonglong key = st.Column(0).AsInt64();
        QString text = QString::fromStdString(st.Column(1).AsText());
        // With withNumber, key 3 and title "Main" give the text "Main | 3".
        if (withNumber)
            text += QStringLiteral(" | ") + QString::number(key);
        items.append({key, text});
    }
    // The status comes from the statement after its last Next. If the query fails, items keeps the
    // rows that were read before the failure.
    return st.status();
}

} // namespace

db::Status KeyboardLayoutChoices(db::Connection &conn, QList<grid::LookupItem> &items, bool numberInText) {
    return Choices(conn, "SELECT NUM, TITLE FROM TBL_KEY WHERE NUM > 0 ORDER BY NUM", numberInText, items);
}

db::Status LinkTypeChoices(db::Connection &conn, QList<grid::LookupItem> &items) {
    return Choices(conn, "SELECT TYPE_ID, TITLE FROM SPR_TYPE ORDER BY TYPE_ID", false, items);
}
