/*
 * Picks each cell's editor from its column's registration, in a fixed order: a look-up list gives
 * a combo box, a range gives a RangeSpinBox, an expression gives a validated line edit, and
 * anything else gets the default editor. setEditorData and setModelData recognise the same editors
 * by a cast plus a column check, and move values between them and the model's EditRole.
 * Out-of-range numbers are reported through RangeRefused instead of being written.
 */
#include "celldelegate.h"

#include "rangespin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace grid {

CellDelegate::CellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void CellDelegate::SetLookup(int column, const QList<LookupItem> &items) {
    // Registering a column again replaces its earlier entry; a column registered in several maps
    // gets only the first editor kind that createEditor checks.
    lookups_[column] = items;
}

void CellDelegate::SetValidator(int column, const QRegularExpression &expression) {
    validators_[column] = expression;
}

void CellDelegate::SetRange(int column, int minimum, int maximum) {
    ranges_[column] = {minimum, maximum};
}

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
    const auto lookup = lookups_.constFind(index.column());
    if (lookup != lookups_.cend()) {
        auto *combo = new QComboBox(parent);
        for (const LookupItem &item : *lookup)
            combo->addItem(item.text, item.key);
        return combo;
    }
    const auto range = ranges_.constFind(index.column());
    if (range != ranges_.cend()) {
        auto *spin = new RangeSpinBox(parent);
        spin->setRange(range->first, range->second);
        const int column = index.column();
        // Left with a number out of range (by a click elsewhere, say): told once, nothing written.
        auto *self = const_cast<CellDelegate *>(this); // telling changes nothing of the delegate
        // The spin box is the sender and self the context, so the connection ends when either one
        // is destroyed.
        connect(spin, &RangeSpinBox::OutOfRange, self, [self, column, spin](const QString &typed) {
            emit self->RangeRefused(column, spin->minimum(), spin->maximum(), typed);
        });
        return spin;
    }
    const auto validator = validators_.constFind(index.column());
    if (validator != validators_.cend()) {
        auto *edit = new QLineEdit(parent);
        edit->setValidator(new QRegularExpressionValidator(*validator, edit));
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void CellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && lookups_.contains(index.column())) {
        const QVariant key = index.data(Qt::EditRole);
        int found = -1;
        // Keys are compared as text, so a stored integer 3 matches an item keyed "3"; with no
        // match, index -1 leaves the combo showing nothing.
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (combo->itemData(i).toString() == key.toString())
                found = i;
        combo->setCurrentIndex(found);
        return;
    }
    if (auto *spin = qobject_cast<RangeSpinBox *>(editor); spin && ranges_.contains(index.column())) {
        spin->setValue(index.data(Qt::EditRole).toInt());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && lookups_.contains(index.column())) {
        // A combo with nothing chosen (index -1) writes nothing, and the cell keeps its value.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
        return;
    }
    if (auto *spin = qobject_cast<RangeSpinBox *>(editor); spin && ranges_.contains(index.column())) {
        if (spin->HoldsOutOfRange()) {
            // Refused and told; the cell keeps its value.
            const QString typed = spin->Restore();
            emit const_cast<CellDelegate *>(this)->RangeRefused(index.column(), spin->minimum(),
                                                                spin->maximum(), typed);
            return;
        }
        // interpretText turns the text still being typed into value(), so the last keystrokes are
        // not lost when the editor closes.
        spin->interpretText();
        model->setData(index, spin->value(), Qt::EditRole);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && validators_.contains(index.column())) {
        if (!edit->hasAcceptableInput())
            return; // an incomplete text is not written
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace grid
