// The grid: a table over any item model (the data-set model of the database layer or any other), with
//   - a column chooser (the header's context menu lists the columns open to customisation),
//   - filter conditions with display texts and a filter bar showing the active filter,
//   - a caller's own row predicate,
//   - multi-column sort (click a header; Shift+click adds or reverses a column, Ctrl+click drops it),
//   - a footer with a row count or a sum under chosen columns,
//   - multi-row selection reported as source rows,
//   - per-column cell painters, fonts and text formatters, and a grid-wide cell styler,
//   - the export table of the visible columns and filtered rows.
// Columns are always named by their number in the source model; rows handed out are source rows.
// Filtering and sorting run in a proxy (GridProxy), so the source model is never changed.
#pragma once

#include "bandbar.h"
#include "celldelegate.h"
#include "exports.h"
#include "gridproxy.h"

#include <QHash>
#include <QMenu>
#include <QSet>
#include <QTableView>
#include <QWidget>

class QTimer;

namespace grid {

class FilterBar;
class FooterBar;
class SortHeader;

enum class FilterBarMode { Auto, Never }; // Auto: shown while there are conditions

class GridView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList standardTexts READ StandardTexts WRITE SetStandardTexts)
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    // The source model is not owned and must outlive the grid or be replaced first.
    void SetModel(QAbstractItemModel *source);
    QAbstractItemModel *SourceModel() const;
    GridProxy &Proxy() { return *proxy_; }
    const GridProxy &Proxy() const { return *proxy_; }
    QTableView &Table() { return *table_; }
    const QTableView &Table() const { return *table_; }

    // --- Columns
    void SetColumnCaption(int column, const QString &caption);
    QString ColumnCaption(int column) const;
    // Field name of the column's data binding (used for the sort text); default: the header caption
    // of the source model.
    void SetColumnField(int column, const QString &field);
    QString ColumnField(int column) const;
    void SetColumnVisible(int column, bool visible);
    bool IsColumnVisible(int column) const;
    // Whether the column chooser offers the column (default: yes).
    void SetColumnCustomizable(int column, bool customizable);
    bool IsColumnCustomizable(int column) const;
    // Columns the chooser offers, in display order.
    QList<int> CustomizableColumns() const;
    // Visible columns in display order.
    QList<int> VisibleColumns() const;
    void SetColumnWidth(int column, int width);
    void SetColumnFont(int column, const QFont &font);
    void SetColumnFormatter(int column, Formatter formatter);
    // A look-up column: shows the text of each stored key and edits with a drop-down of the choices.
    void SetColumnLookup(int column, const QList<LookupItem> &items);
    // Edits with a drop-down of these texts; the cell shows its stored text (which may be none of them).
    void SetColumnChoices(int column, const QStringList &choices);
    // Whole numbers of minimum .. maximum edited with a spin box; a number typed outside the range is
    // refused and told by ValueOutOfRange (never cut to fit).
    void SetColumnRange(int column, int minimum, int maximum);
    // A column that is never edited nor ticked while other columns are.
    void SetColumnReadOnly(int column, bool readOnly);
    bool IsColumnReadOnly(int column) const;
    // Edits of the column must match the expression whole (e.g. "COM\\d+").
    void SetColumnValidator(int column, const QRegularExpression &expression);
    // A check box column of values 1/0 (or the given ones); tickable while the grid is not read-only.
    void SetColumnCheckBox(int column, const QVariant &checked = 1, const QVariant &unchecked = 0);
    // The texts of "standardTextIds" in the language shown, written by the window's translation
    // (lang/translator.h): the words a screen reader tells a tick's state by, ticked then unticked. A
    // list of another length leaves the words as they were.
    QStringList StandardTexts() const { return standardTexts_; }
    void SetStandardTexts(const QStringList &texts);
    // Columns as wide as their header and content (the last one takes what is left), refitted when
    // the rows change; the user may still resize and move them.
    // Whatever their widths, columns share the room: while the grid is wider than its columns need, a
    // column whose values are cut widens for them (up to kMaxFittedWidth) out of the room the last
    // column would otherwise stretch over, and gives it back when the room goes. A column the user
    // sized keeps the width the user gave it.
    void SetAutoWidth(bool on);
    void FitColumns();
    // The widest a column grows when fitted to its content (its caption may need more).
    static constexpr int kMaxFittedWidth = 320;
    // The width a column's caption needs in the header to show whole.
    int CaptionWidth(int column) const;
    // The width a column needs for its caption and its footer figure to show whole.
    int NeededWidth(int column) const;
    // Widens every visible column narrower than its caption or its footer figure (see NeededWidth).
    void FitCaptions();
    // The width the grid needs to show every visible column without scrolling sideways.
    int ColumnsWidth() const;
    // Band captions above the column header (none by default).
    void SetBands(const QList<Band> &bands);
    QList<Band> Bands() const;
    // The chooser menu as the header shows it (checkable actions; toggling shows or hides a column).
    QMenu *CreateColumnChooser(QWidget *parent);

    // --- Filter
    void SetCondition(const Condition &condition); // replaces the column's conditions
    void AddCondition(const Condition &condition);
    void RemoveConditions(int column);
    void ClearConditions();
    QList<Condition> Conditions() const { return proxy_->Conditions(); }
    std::optional<Condition> ConditionOf(int column) const { return proxy_->ConditionOf(column); }
    void SetFilterActive(bool active) { proxy_->SetFilterActive(active); }
    bool FilterActive() const { return proxy_->FilterActive(); }
    void SetRowPredicate(RowPredicate predicate) { proxy_->SetRowPredicate(std::move(predicate)); }
    QString FilterText() const { return proxy_->FilterText(); }
    void SetFilterBarMode(FilterBarMode mode);
    // The text the filter bar shows (empty while hidden).
    QString FilterBarText() const;

    // --- Sort
    void SetSortKeys(const QList<SortKey> &keys) { proxy_->SetSortKeys(keys); }
    QList<SortKey> SortKeys() const { return proxy_->SortKeys(); }
    void SetSortingEnabled(bool on) { sortingEnabled_ = on; }
    // What a click on a column header does: alone, the column becomes the only key (a second click
    // reverses it); with Shift it is added as the last key (or reversed when already a key); with Ctrl
    // it is dropped from the keys.
    void ClickHeader(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The sort keys as field names: "PLU_NAME_WATCH DESC,PLU_NUM"; empty when unsorted.
    QString SortText() const;
    // Sorting done by the source model (a data set sorting its own rows, which its other users then
    // walk in the same order): header clicks set the keys as before and `apply` sorts the source; the
    // grid shows the source's order.
    void SetSourceSort(GridProxy::SourceSort apply) { proxy_->SetSourceSort(std::move(apply)); }

    // --- Footer
    void SetFooterCount(int column);
    void SetFooterSum(int column, int decimals = -1); // decimals < 0: as many as needed
    void ClearFooter(int column);
    void SetFooterVisible(bool visible);
    QString FooterText(int column) const;

    // --- Rows and selection
    // Read-only (the default): no editing, no ticking.
    void SetReadOnly(bool readOnly);
    // Whether a double click starts editing a cell of an editable grid (the default). Off, a double
    // click only reports CellDoubleClicked and a cell is edited by typing, F2 or a click on the
    // current cell.
    void SetEditOnDoubleClick(bool on);
    void SetMultiSelect(bool multi);
    int RowCount() const; // rows shown (after the filter)
    int SourceRow(int viewRow) const;
    int ViewRow(int sourceRow) const; // -1 when filtered out
    QVariant Value(int viewRow, int column, int role = Qt::DisplayRole) const;
    // Selected rows from top to bottom, as source rows.
    QList<int> SelectedSourceRows() const;
    int SelectedCount() const;
    void SelectSourceRows(const QList<int> &sourceRows);
    int CurrentSourceRow() const; // -1 when none
    bool SetCurrentSourceRow(int sourceRow);

    // --- Export
    // The role under which the source gives a cell's stored value, typed (a number as a number; the
    // edit role by default). The spreadsheet writes a cell as a number when its stored value is a number
    // and the grid shows it as one (the shown number, with as many decimals as shown), and as a date when
    // its stored value is a date the grid shows in its date format (in that format).
    void SetStoredValueRole(int role) { storedValueRole_ = role; }
    // The shown values of the visible columns and filtered rows, with the spreadsheet's cells.
    exports::Table ExportTable() const;

signals:
    void CurrentRowChanged(int sourceRow);
    void CellDoubleClicked(int sourceRow, int column);
    // Auto-width columns were fitted; the grid needs `width` to show them all.
    void ColumnsFitted(int width);
    // A number typed into a column of SetColumnRange outside its range was refused (the window tells).
    void ValueOutOfRange(int column, int minimum, int maximum, const QString &typed);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Summary { None, Count, Sum };
    struct FooterItem {
        Summary kind = Summary::None;
        int decimals = -1;
    };

    void ApplyColumns();
    void UpdateFilterBar();
    void UpdateFooter();
    // Columns share the room (see SetAutoWidth); ShareSoon does it once the event loop turns.
    void ShareRoom();
    void ShareSoon();
    // The width a column's values take (sampled as Qt sizes columns to their content), kept until
    // the rows or the font change.
    int ContentWidth(int column);
    // Forgets the values' widths, and shares the room again soon.
    void ValuesChanged();

    GridProxy *proxy_;
    SortHeader *header_;
    QTableView *table_;
    CellDelegate *delegate_;
    FooterBar *footer_;
    BandBar *bands_;
    FilterBar *filterBar_;
    FilterBarMode filterBarMode_ = FilterBarMode::Auto;
    bool sortingEnabled_ = true;
    bool readOnly_ = true;
    bool editOnDoubleClick_ = true;
    bool autoWidth_ = false;
    int storedValueRole_ = Qt::EditRole;
    QTimer *fitTimer_ = nullptr;
    QTimer *shareTimer_ = nullptr;
    struct Shared {
        int base = 0;  // the width before
        int given = 0; // what it got of the room
    };
    QHash<int, Shared> shared_;
    QHash<int, int> contentWidths_;
    QSet<int> userSized_;
    bool sharing_ = false;
    bool footerVisible_ = true;
    QHash<int, QString> fields_;
    QHash<int, bool> customizable_;
    QHash<int, bool> hidden_;
    QHash<int, int> widths_;
    QHash<int, FooterItem> footerItems_;
    QStringList standardTexts_;
};

} // namespace grid
