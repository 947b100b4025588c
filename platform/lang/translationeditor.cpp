#include "translationeditor.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace lang {

TranslationEditor::TranslationEditor(TranslationTable &table, QWidget *parent)
    : QDialog(parent), filter_(new QSortFilterProxyModel(this)), search_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("TranslationEditor"));
    setWindowTitle(QStringLiteral("Перевод: %1").arg(table.Component()));
    resize(800, 500);
    filter_->setSourceModel(&table);
    filter_->setFilterKeyColumn(-1);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    search_->setAccessibleName(QStringLiteral("Search"));
    search_->setClearButtonEnabled(true);
    auto *view = new QTableView(this);
    view->setModel(filter_);
    view->setAccessibleName(QStringLiteral("Texts"));
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(view, 1);
    layout->addWidget(buttons);
    connect(search_, &QLineEdit::textChanged, filter_, &QSortFilterProxyModel::setFilterFixedString);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

} // namespace lang
