// The texts of one component as an editable table: one row per identifier, column 0 the identifier,
// columns 1..n the texts of languages 1..n. Edits are kept in the table until Commit() hands them to
// the dispatcher, so an editor that is cancelled changes nothing.
#pragma once

#include "dispatcher.h"

#include <QAbstractTableModel>
#include <QHash>

#include <functional>

namespace lang {

class TranslationTable : public QAbstractTableModel {
    Q_OBJECT
public:
    TranslationTable(Dispatcher &dispatcher, const QString &component, QObject *parent = nullptr);

    const QString &Component() const { return component_; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int RowOf(const QString &id) const; // -1 when unknown
    bool SetText(const QString &id, int language, const QString &text);
    bool IsModified() const { return !edits_.isEmpty(); }
    // Hands the edits to the dispatcher (which notifies every component).
    void Commit();

private:
    QString Cell(int row, int language) const;

    Dispatcher &dispatcher_;
    QString component_;
    QStringList ids_;
    QHash<QPair<int, int>, QString> edits_; // (row, language) -> text
};

// Shows an editor on a table; true when the user confirmed it.
using EditorRunner = std::function<bool(TranslationTable &table, QWidget *parent)>;
// Replaces the process-wide editor (tests install one that edits the table without a window);
// returns the previous one. An empty runner restores the dialog.
EditorRunner SetEditorRunner(EditorRunner runner);
bool RunEditor(TranslationTable &table, QWidget *parent);

} // namespace lang
