#include "translationeditor.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QVBoxLayout>

namespace lang {

namespace {
constexpr int kTranslated = 2; // the language a language file adds
}

TranslationEditor::TranslationEditor(Translator &component, QWidget *parent)
    : QDialog(parent), component_(component) {
    setObjectName(QStringLiteral("TTransEditor"));
    setWindowTitle(component.Component());
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    grTexts = new QTableWidget(this);
    grTexts->setObjectName(QStringLiteral("grTexts"));
    Dispatcher &d = component.Owner();
    const QStringList names = d.LanguageNames();
    grTexts->setColumnCount(3);
    grTexts->setHorizontalHeaderLabels({QStringLiteral("ID"), names.value(0), names.value(kTranslated - 1)});
    const QStringList ids = d.Identifiers(component.Component());
    grTexts->setRowCount(int(ids.size()));
    for (int row = 0; row < ids.size(); ++row) {
        auto *id = new QTableWidgetItem(ids[row]);
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        auto *builtIn = new QTableWidgetItem(d.Text(component.Component(), ids[row], 1));
        builtIn->setFlags(builtIn->flags() & ~Qt::ItemIsEditable);
        grTexts->setItem(row, 0, id);
        grTexts->setItem(row, 1, builtIn);
        grTexts->setItem(row, 2, new QTableWidgetItem(d.StoredText(component.Component(), ids[row], kTranslated)));
    }
    grTexts->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grTexts);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

bool TranslationEditor::ApplyEdits() {
    Dispatcher &d = component_.Owner();
    if (d.LanguageCount() < kTranslated)
        return false;
    bool changed = false;
    for (int row = 0; row < grTexts->rowCount(); ++row) {
        const QString id = grTexts->item(row, 0)->text();
        const QString text = grTexts->item(row, 2)->text();
        if (d.StoredText(component_.Component(), id, kTranslated) != text) {
            d.SetText(component_.Component(), id, kTranslated, text);
            changed = true;
        }
    }
    return changed;
}

} // namespace lang
