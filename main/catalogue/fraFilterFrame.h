// The filter bar of a list window, the group "Фильтр": a text box ("Параметр:"), the column it filters
// ("Колонка:") and two buttons that clear the shown column's criterion or every criterion.
//
// Each column keeps its own criterion (ColumnFilter: the rows whose text begins with what was typed);
// all of them hold at once, so the operator filters on several columns one after another. Choosing a
// column shows its criterion's text again. Typing into a column the operator had hidden shows it.
// The host learns of every change of the criteria before and after it (e.g. to hold back and then
// redraw a preview of the current row).
#pragma once

#include "catalogue/unitDataSetGrid.h"
#include "core/unitColumnFilter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

class TFilterFrame : public QGroupBox {
    Q_OBJECT
public:
    TFilterFrame(TDataSetGrid &list, QWidget *parent = nullptr);

    QLabel *labParam = nullptr, *labColumn = nullptr;
    QLineEdit *teFilterParam = nullptr;
    QComboBox *cbFilterColumn = nullptr;
    QPushButton *btnClearFilter = nullptr, *btnClearAllFilter = nullptr;

    std::function<void()> beforeChange, afterChange;

    // The list of columns: every grid column open to the column chooser, in order; the first is chosen.
    void LoadColumns();
    // The grid column filtered now; -1 only while the choice changes.
    int FilterColumn() const { return filterColumn_; }
    core::ColumnFilter &Filter() { return filter_; }

    void cbFilterColumnPropertiesChange();
    void teFilterParamPropertiesChange();
    void btnClearFilterClick();
    void btnClearAllFilterClick();

private:
    std::string FieldOf(int column) const;

    TDataSetGrid &list_;
    core::ColumnFilter filter_;
    QList<int> listed_; // the grid column of each item of the list
    int filterColumn_ = -1;
};
