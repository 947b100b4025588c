/*
 * Keeps a component's pending text edits in a table model over the dispatcher and writes them back
 * in Commit; until then the dispatcher is untouched. Reads show a pending edit first and the
 * dispatcher's texts otherwise. RunEditor hands the table to the installed runner or to a
 * TranslationEditor dialog; RunEditor itself never calls Commit.
 */
#include "translationtable.h"

#include "translationeditor.h"

namespace lang {

namespace {
// Created on first use and shared by SetEditorRunner and RunEditor; empty until a runner is
// installed.
EditorRunner &Runner() {
    static EditorRunner runner;
    return runner;
}
} // namespace

TranslationTable::TranslationTable(Dispatcher &dispatcher, const QString &component, QObject *parent)
    : QAbstractTableModel(parent), dispatcher_(dispatcher), component_(component),
      ids_(dispatcher.Identifiers(component)) {}

int TranslationTable::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(ids_.size());
}

int TranslationTable::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 1 + dispatcher_.LanguageCount();
}

// The column number is the language number. Example: no edit, language 1, nothing stored -> the
// built-in text; language 2, nothing stored -> empty, no fallback.
QString TranslationTable::Cell(int row, int language) const {
    const auto edit = edits_.constFind({row, language});
    if (edit != edits_.cend())
        return *edit;
    if (language == 1) {
        const QString own = dispatcher_.StoredText(component_, ids_[row], 1);
        return own.isEmpty() ? dispatcher_.BuiltIn(component_, ids_[row]) : own;
    }
    return dispatcher_.StoredText(component_, ids_[row], language);
}

QVariant TranslationTable::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= ids_.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (index.column() == 0)
        return ids_[index.row()];
    return Cell(index.row(), index.column());
}

bool TranslationTable::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() == 0)
        return false;
    // Recorded even when equal to the dispatcher's text, so IsModified turns true on any edit.
    edits_[{index.row(), index.column()}] = value.toString();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TranslationTable::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TranslationTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("ID");
    return dispatcher_.LanguageNames().value(section - 1);
}

int TranslationTable::RowOf(const QString &id) const {
    return int(ids_.indexOf(id));
}

bool TranslationTable::SetText(const QString &id, int language, const QString &text) {
    const int row = RowOf(id);
    // Unknown identifiers and languages outside 1..LanguageCount() are refused without touching
    // the edits.
    if (row < 0 || language < 1 || language > dispatcher_.LanguageCount())
        return false;
    return setData(index(row, language), text);
}

void TranslationTable::Commit() {
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
        const QString &id = ids_[it.key().first];
        const int language = it.key().second;
        // A language-1 text equal to the built-in one is not stored: the built-in text stays in charge.
        const bool builtIn = language == 1 && dispatcher_.HasBuiltIn(component_, id) &&
                             dispatcher_.BuiltIn(component_, id) == it.value();
        // An empty text removes the stored one; the edits are dropped afterwards, so a second
        // Commit writes nothing.
        dispatcher_.SetText(component_, id, language, builtIn ? QString() : it.value());
    }
    edits_.clear();
}

EditorRunner SetEditorRunner(EditorRunner runner) {
    // The previous runner is returned before it is replaced, so a test can put it back.
    EditorRunner previous = Runner();
    Runner() = std::move(runner);
    return previous;
}

bool RunEditor(TranslationTable &table, QWidget *parent) {
    // An installed runner takes over entirely; otherwise the dialog runs modally and only OK
    // counts as confirmed.
    if (Runner())
        return Runner()(table, parent);
    TranslationEditor editor(table, parent);
    return editor.exec() == QDialog::Accepted;
}

} // namespace lang
