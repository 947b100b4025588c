/*
 * Builds a dialog with a table of one component's identifiers, their language-1 text and their
 * stored text in language 2. ApplyEdits writes the edited third column back through the
 * component's dispatcher. The constructor reads the dispatcher once, so later changes of its texts
 * do not reach an open editor.
 */
#include "translationeditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace lang {

namespace {
// Also the number of the editable column; minus one it is the index of that language's name in
// LanguageNames().
constexpr int kTranslated = 2; // the language a language file adds
}

TranslationEditor::TranslationEditor(Translator &component, QWidget *parent)
    : QDialog(parent), siLangRT(QStringLiteral("TTransEditor"), component.Owner(), this),
      component_(component) {
    setObjectName(QStringLiteral("TTransEditor"));
    setWindowTitle(QStringLiteral("Редактор перевода"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    labComponent = new QLabel(component.Component(), this);
    labComponent->setObjectName(QStringLiteral("labComponent"));
    labComponent->setProperty("noTranslate", true);
    layout->addWidget(labComponent);
    grTexts = new QTableWidget(this);
    grTexts->setObjectName(QStringLiteral("grTexts"));
    grTexts->setTabKeyNavigation(false); // Tab goes on to the buttons; the arrows move between texts
    Dispatcher &d = component.Owner();
    grTexts->setColumnCount(3);
    grTexts->setHorizontalHeaderLabels({QStringLiteral("Идентификатор"), QString(), QString()});
    // Rows follow Identifiers(), sorted; every row gets items in all three columns, which
    // ApplyEdits relies on.
    const QStringList ids = d.Identifiers(component.Component());
    grTexts->setRowCount(int(ids.size()));
    for (int row = 0; row < ids.size(); ++row) {
        auto *id = new QTableWidgetItem(ids[row]);
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        // Through Text(..., 1): the file's language-1 text when there is one, else the built-in
        // text.
        auto *builtIn = new QTableWidgetItem(d.Text(component.Component(), ids[row], 1));
        builtIn->setFlags(builtIn->flags() & ~Qt::ItemIsEditable);
        grTexts->setItem(row, 0, id);
        grTexts->setItem(row, 1, builtIn);
        // Only what is stored for language 2, empty when it has no translation, never a fallback
        // text.
        grTexts->setItem(row, 2,
                         new QTableWidgetItem(d.StoredText(component.Component(), ids[row], kTranslated)));
    }
    grTexts->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grTexts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("ОК"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Bound only after every child widget exists and carries its object name.
    siLangRT.Bind(this);
    // The two text columns are named by their languages, which no translation changes.
    const QStringList names = d.LanguageNames();
    grTexts->horizontalHeaderItem(1)->setText(names.value(0));
    // value() gives an empty title when fewer than two languages are known.
    grTexts->horizontalHeaderItem(2)->setText(names.value(kTranslated - 1));
}

bool TranslationEditor::ApplyEdits() {
    Dispatcher &d = component_.Owner();
    // With only the built-in language there is no language 2 to write into.
    if (d.LanguageCount() < kTranslated)
        return false;
    bool changed = false;
    for (int row = 0; row < grTexts->rowCount(); ++row) {
        const QString id = grTexts->item(row, 0)->text();
        const QString text = grTexts->item(row, 2)->text();
        // Only cells that differ from the stored text are written; an emptied cell removes the
        // stored text.
        if (d.StoredText(component_.Component(), id, kTranslated) != text) {
            d.SetText(component_.Component(), id, kTranslated, text);
            changed = true;
        }
    }
    return changed;
}

} // namespace lang
