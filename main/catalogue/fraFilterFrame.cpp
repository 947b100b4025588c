/*
 * Builds the filter group's widgets in one row and ties them to a ColumnFilter over the list's
 * data set. LoadColumns fills the column chooser from the grid's customizable columns and keeps
 * listed_ parallel to the items, so an item index maps to a grid column. filterColumn_ names the
 * column whose criterion the text box edits. Choosing a column reloads the box from that column's
 * criterion, and typing writes it back between the host's beforeChange and afterChange. The clear
 * buttons remove one criterion or all of them and then empty the box.
 */
#include "fraFilterFrame.h"

#include <QHBoxLayout>

TFilterFrame::TFilterFrame(TDataSetGrid &list, QWidget *parent)
    : QGroupBox(QStringLiteral("Фильтр"), parent), list_(list), filter_(list.DataSet()) {
    setObjectName(QStringLiteral("gbFilter"));
    // Gives each widget the same object and accessible name and returns it as QWidget*, so each
    // caller casts it back to the type it just made.
    auto make = [this](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(QString::fromLatin1(name));
        return w;
    };
    labParam = static_cast<QLabel *>(make(new QLabel(QStringLiteral("Параметр:"), this), "labParam"));
    teFilterParam = static_cast<QLineEdit *>(make(new QLineEdit(this), "teFilterParam"));
    labColumn = static_cast<QLabel *>(make(new QLabel(QStringLiteral("Колонка:"), this), "labColumn"));
    cbFilterColumn = static_cast<QComboBox *>(make(new QComboBox(this), "cbFilterColumn"));
    cbFilterColumn->setMaxVisibleItems(15);
    btnClearFilter = static_cast<QPushButton *>(
        make(new QPushButton(QStringLiteral("Очистить выбраный"), this), "btnClearFilter"));
    btnClearAllFilter = static_cast<QPushButton *>(
        make(new QPushButton(QStringLiteral("Очистить все"), this), "btnClearAllFilter"));
    labParam->setBuddy(teFilterParam);
    labColumn->setBuddy(cbFilterColumn);

    auto *row = new QHBoxLayout(this);
    row->addWidget(labParam);
    // Stretch factors 2 and 1 give the text box twice the combo's share of the spare width.
    row->addWidget(teFilterParam, 2);
    row->addWidget(labColumn);
    row->addWidget(cbFilterColumn, 1);
    row->addStretch(1);
    row->addWidget(btnClearFilter);
    row->addWidget(btnClearAllFilter);

    connect(teFilterParam, &QLineEdit::textChanged, this, [this] { teFilterParamPropertiesChange(); });
    connect(cbFilterColumn, &QComboBox::currentIndexChanged, this,
            [this] { cbFilterColumnPropertiesChange(); });
    connect(btnClearFilter, &QPushButton::clicked, this, &TFilterFrame::btnClearFilterClick);
    connect(btnClearAllFilter, &QPushButton::clicked, this, &TFilterFrame::btnClearAllFilterClick);
}

void TFilterFrame::LoadColumns() {
    // Without the blocker, clearing and refilling would fire currentIndexChanged for each step and
    // run the column handler mid-fill; instead the first column is set directly below.
    const QSignalBlocker quiet(cbFilterColumn);
    cbFilterColumn->clear();
    listed_.clear();
    grid::GridView *grid = list_.Grid();
    for (int column : grid->CustomizableColumns()) {
        listed_ << column;
        cbFilterColumn->addItem(grid->ColumnCaption(column));
    }
    // With no columns there is no selection and filterColumn_ stays -1, so typing then changes
    // nothing.
    cbFilterColumn->setCurrentIndex(listed_.isEmpty() ? -1 : 0);
    filterColumn_ = listed_.isEmpty() ? -1 : listed_.front();
}

std::string TFilterFrame::FieldOf(int column) const {
    // Grid column k is entry k of the column list, so the column indexes it directly; it must be
    // in range.
    return list_.Columns()[size_t(column)].field.toStdString();
}

void TFilterFrame::cbFilterColumnPropertiesChange() {
    // -1 comes first so that the clear() below, whose textChanged runs
    // teFilterParamPropertiesChange, writes nothing into the old column's criterion.
    filterColumn_ = -1;
    teFilterParam->clear();
    const int index = cbFilterColumn->currentIndex();
    if (index < 0 || index >= listed_.size())
        return;
    filterColumn_ = listed_[index];
    const std::string typed = filter_.TextOf(FieldOf(filterColumn_));
    if (!typed.empty())
        teFilterParam->setText(QString::fromStdString(typed));
}

void TFilterFrame::teFilterParamPropertiesChange() {
    if (filterColumn_ < 0)
        return;
    if (beforeChange)
        beforeChange();
    const QString text = teFilterParam->text();
    // Only non-empty text makes a hidden column visible again.
    if (!text.isEmpty() && !list_.Grid()->IsColumnVisible(filterColumn_))
        list_.Grid()->SetColumnVisible(filterColumn_, true);
    (void)filter_.SetText(FieldOf(filterColumn_), text.toStdString());
    // Non-empty text switches the data set's filtering on; nothing here switches it off.
    if (!text.isEmpty())
        (void)list_.DataSet().SetFiltered(true);
    if (afterChange)
        afterChange();
}

void TFilterFrame::btnClearFilterClick() {
    if (filterColumn_ >= 0)
        (void)filter_.Remove(FieldOf(filterColumn_));
    // If the box held text, clearing it runs the text handler, which writes the column's empty
    // text and calls beforeChange and afterChange.
    teFilterParam->clear();
}

void TFilterFrame::btnClearAllFilterClick() {
    (void)filter_.Clear();
    // As in the single clear, emptying a non-empty box also runs the text handler for the shown
    // column.
    teFilterParam->clear();
}
