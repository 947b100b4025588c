/*
 * Edits a scale text as a table of lines, each with a font number and a text. EditScaleText reads
 * the font list from SPR_FONT, and LoadLines splits the text into lines_ through
 * scalefiles::EditorLinesOf. The form is run modally; on Применить the rebuilt scale text and
 * display text come back. lines_ holds the data and the grid only shows it: ShowLine and ShowAll
 * copy lines_ into cells, and grid edits reach lines_ only in Post. state_ and insertingRow_ track
 * the pending edit. filling_ keeps the grid's own change signals from counting as edits while code
 * fills cells, and suspended_ holds back button updates during loads and moves.
 */
#include "frmStringForm.h"

#include "db/statement.h"
#include "engine/unitScaleFileTexts.h"
#include "startup/dmMainData.h"

#include "codepage/codepage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The first 250 characters of a typed text.
QString CutLine(const QString &text) {
    return text.left(int(scalefiles::kEditorLineChars));
}

// The text cell's editor takes no more than a line holds, typed or pasted.
class LineTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a QLineEdit editor gets the limit, the same count CutLine applies, so the typed text
    // and the posted text agree.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(int(scalefiles::kEditorLineChars));
        return editor;
    }
};

} // namespace

TStringForm::TStringForm(QWidget *parent) : TSimpleForm(QStringLiteral("TStringForm"), parent) {
    setWindowTitle(QStringLiteral("Редактирование строки"));
    resize(560, 380);
    // IDS_18, IDS_19 and IDS_20 are joined with two numbers into one sentence by done.
    siLangRT.Add({{"IDS_0", "Вы уверены?"},
                  {"IDS_1", "Таблица пуста!"},
                  {"IDS_2", "Невозможно удалить выбранную строку!"},
                  {"IDS_11", "Предупреждение №1!!! Загруженна пустая строка str_scale_!!!"},
                  {"IDS_18", "Длинна строки "},
                  {"IDS_19", " привышает максимальные "},
                  {"IDS_20", " символов"},
                  {"IDS_21", "Текст для весов повреждён и не может быть открыт: "}});

    auto *main = new QVBoxLayout(panMain);
    grpString = new QGroupBox(QStringLiteral("Строка"), panMain);
    grpString->setObjectName(QStringLiteral("grpString"));
    main->addWidget(grpString, 1);
    auto *group = new QVBoxLayout(grpString);
    grString = new QTableWidget(0, 2, grpString);
    grString->setObjectName(QStringLiteral("grString"));
    grString->setAccessibleName(QStringLiteral("grString"));
    grString->setHorizontalHeaderLabels({QStringLiteral("Шрифт"), QStringLiteral("Текст")});
    grString->horizontalHeader()->setStretchLastSection(true);
    grString->setSelectionMode(QAbstractItemView::SingleSelection);
    grString->setSelectionBehavior(QAbstractItemView::SelectRows);
    grString->setItemDelegateForColumn(1, new LineTextDelegate(grString));
    group->addWidget(grString, 1);
    lblFooter = new QLabel(grpString);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    group->addWidget(lblFooter);

    panControl = new QWidget(panMain);
    panControl->setObjectName(QStringLiteral("panControl"));
    auto *controls = new QHBoxLayout(panControl);
    auto *button = &AddNamedButton;
    btnAdd = button(panControl, controls, "btnAdd", "Добавить");
    btnInsert = button(panControl, controls, "btnInsert", "Вставить");
    btnDelete = button(panControl, controls, "btnDelete", "Удалить");
    btnUp = button(panControl, controls, "btnUp", "Вверх");
    btnDown = button(panControl, controls, "btnDown", "Вниз");
    btnSave = button(panControl, controls, "btnSave", "Записать");
    btnCancel = button(panControl, controls, "btnCancel", "Отменить");
    btnClear = button(panControl, controls, "btnClear", "Очистить");
    main->addWidget(panControl);

    // The bottom panel's existing horizontal layout is reused when there is one.
    auto *bottom = qobject_cast<QHBoxLayout *>(panButton->layout());
    if (!bottom)
        bottom = new QHBoxLayout(panButton);
    bottom->addStretch(1);
    btnOk = button(panButton, bottom, "btnOk", "Применить");
    btnExit = button(panButton, bottom, "btnExit", "Выход");

    connect(btnAdd, &QPushButton::clicked, this, &TStringForm::btnAddClick);
    connect(btnInsert, &QPushButton::clicked, this, &TStringForm::btnInsertClick);
    connect(btnDelete, &QPushButton::clicked, this, &TStringForm::btnDeleteClick);
    connect(btnUp, &QPushButton::clicked, this, &TStringForm::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TStringForm::btnDownClick);
    connect(btnSave, &QPushButton::clicked, this, &TStringForm::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TStringForm::btnCancelClick);
    connect(btnClear, &QPushButton::clicked, this, &TStringForm::btnClearClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Any cell change, text or font, passes through CellEdited, which turns Browse into Edit
    // unless the code itself is filling.
    connect(grString, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *) { CellEdited(); });
    // A change of column within the same row is ignored; leaving a row that is being edited posts
    // it first, and only then are the move buttons refreshed.
    connect(grString, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (filling_ || row == previous)
            return;
        if (state_ == TableState::Edit && previous >= 0 && !Post())
            return;
        UpdateMoveButtons();
    });

    FormCreate();
    // Sets the buttons from the initial state once every control exists.
    dsControlStateChange();
}

int TStringForm::CurrentLine() const {
    return grString->currentRow();
}

void TStringForm::SetCurrentLine(int row) {
    grString->setCurrentCell(row, 1);
}

void TStringForm::LoadFonts(const std::vector<std::pair<QString, int>> &fonts) {
    fonts_ = fonts;
    ShowAll();
}

// A single line keeps only save, cancel and the move buttons.
void TStringForm::SetSingleLine(bool singleLine) {
    for (QPushButton *b : {btnAdd, btnDelete, btnInsert, btnClear})
        b->setVisible(!singleLine);
}

void TStringForm::SetFontColumnVisible(bool visible) {
    grString->setColumnHidden(0, !visible);
}

// suspended_ holds button updates until the lines are shown; an empty text only warns with IDS_11
// and is still parsed.
bool TStringForm::LoadLines(const std::string &scaleText) {
    suspended_ = true;
    lines_.clear();
    state_ = TableState::Browse;
    insertingRow_ = -1;
    if (scaleText.empty())
        siLangRT.Message(dialogs::BoxKind::Information, siLangRT.Text(QStringLiteral("IDS_11")),
                         dialogs::Buttons::Ok);
    auto lines = scalefiles::EditorLinesOf(scaleText);
    // A text that cannot be split leaves state_ Closed and returns false, so EditScaleText never
    // shows the form.
    if (!lines) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_21")) +
                       QString::fromStdString(engine::ScaleFileErrorText(lines.error(), DataModuleTexts())));
        state_ = TableState::Closed;
        return false;
    }
    lines_ = std::move(*lines);
    ShowAll();
    // Selects the first line, or no line when there are none.
    SetCurrentLine(lines_.empty() ? -1 : 0);
    suspended_ = false;
    dsControlStateChange();
    return true;
}

void TStringForm::ShowLine(int row) {
    // The previous flag is restored rather than cleared, because ShowAll and InsertLine call this
    // while they are already filling.
    const bool wasFilling = filling_;
    filling_ = true;
    const scalefiles::EditorLine &line = lines_[size_t(row)];
    auto *combo = qobject_cast<QComboBox *>(grString->cellWidget(row, 0));
    // The font combo is made once per row and refilled on later calls; its first item has no data
    // and stands for a line without a font.
    if (!combo) {
        combo = new QComboBox(grString);
        combo->setAccessibleName(QStringLiteral("FONT_NUM"));
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { CellEdited(); });
        grString->setCellWidget(row, 0, combo);
    }
    combo->clear();
    combo->addItem(QString(), QVariant());
    for (const auto &[title, num] : fonts_)
        combo->addItem(title, num);
    int index = line.font ? combo->findData(*line.font) : 0;
    // Example: font 7 missing from fonts_ gives an appended item "7" with data 7, so Post writes 7
    // back unchanged.
    if (index < 0) { // a font number the list does not hold stays as it is
        combo->addItem(QString::number(*line.font), *line.font);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    auto *item = grString->item(row, 1);
    if (!item) {
        item = new QTableWidgetItem;
        grString->setItem(row, 1, item);
    }
    item->setText(QString::fromStdString(line.text));
    filling_ = wasFilling;
}

void TStringForm::ShowAll() {
    filling_ = true;
    // The current row is kept when it is still in range; when the row count has shrunk below it,
    // the last row becomes current, or none when the table is empty.
    const int current = grString->currentRow();
    grString->setRowCount(int(lines_.size()));
    for (int row = 0; row < int(lines_.size()); ++row)
        ShowLine(row);
    if (current >= int(lines_.size()))
        grString->setCurrentCell(int(lines_.size()) - 1, 1);
    filling_ = false;
    lblFooter->setText(QString::number(lines_.size()));
}

void TStringForm::CellEdited() {
    // Only the first edit in Browse changes the state; Edit and Closed ignore further changes.
    if (filling_ || state_ != TableState::Browse)
        return;
    state_ = TableState::Edit;
    dsControlStateChange();
}

// Uses the same lookup as ShowLine: no font selects the empty item, an unknown number is appended;
// nothing happens without a current row.
void TStringForm::SetCurrentFont(std::optional<int> font) {
    const int row = CurrentLine();
    auto *combo = row >= 0 ? qobject_cast<QComboBox *>(grString->cellWidget(row, 0)) : nullptr;
    if (!combo)
        return;
    int index = font ? combo->findData(*font) : 0;
    if (index < 0) {
        combo->addItem(QString::number(*font), *font);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    CellEdited();
}

// setText raises itemChanged, which moves the table into Edit through CellEdited.
void TStringForm::SetCurrentText(const QString &text) {
    const int row = CurrentLine();
    if (row < 0)
        return;
    // The grid takes at most 250 characters typed.
    grString->item(row, 1)->setText(CutLine(text));
}

// The row written is the inserted one when an insert is pending, else the current row; the combo's
// missing data becomes no font, the text is cut to the line limit. It never refuses, so it always
// returns true.
bool TStringForm::Post() {
    if (state_ != TableState::Edit)
        return true;
    const int row = insertingRow_ >= 0 ? insertingRow_ : CurrentLine();
    if (row >= 0 && row < int(lines_.size())) {
        auto *combo = qobject_cast<QComboBox *>(grString->cellWidget(row, 0));
        QVariant font = combo ? combo->currentData() : QVariant();
        lines_[size_t(row)].font = font.isValid() ? std::optional<int>(font.toInt()) : std::nullopt;
        lines_[size_t(row)].text = CutLine(grString->item(row, 1)->text()).toStdString();
    }
    insertingRow_ = -1;
    state_ = TableState::Browse;
    dsControlStateChange();
    return true;
}

// A pending insert is removed from both lines_ and the grid; an edited existing row is redrawn
// from lines_, dropping what was typed.
void TStringForm::Cancel() {
    if (state_ != TableState::Edit)
        return;
    if (insertingRow_ >= 0) {
        const int row = insertingRow_;
        insertingRow_ = -1;
        lines_.erase(lines_.begin() + row);
        filling_ = true;
        grString->removeRow(row);
        filling_ = false;
        lblFooter->setText(QString::number(lines_.size()));
    } else if (CurrentLine() >= 0) {
        ShowLine(CurrentLine());
    }
    state_ = TableState::Browse;
    dsControlStateChange();
}

// Any pending edit is posted first; the new row then becomes insertingRow_, so Post writes into it
// and Cancel removes it.
void TStringForm::InsertLine(int at) {
    Post();
    lines_.insert(lines_.begin() + at, scalefiles::EditorLine{}); // ID 1, font empty (0)
    filling_ = true;
    grString->insertRow(at);
    ShowLine(at);
    grString->setCurrentCell(at, 1);
    filling_ = false;
    lblFooter->setText(QString::number(lines_.size()));
    insertingRow_ = at;
    state_ = TableState::Edit;
    dsControlStateChange();
}

void TStringForm::btnAddClick() {
    InsertLine(int(lines_.size()));
}

void TStringForm::btnInsertClick() {
    // Inserts before the current row; with no current row (−1) it inserts at the top.
    InsertLine(std::max(0, CurrentLine()));
}

void TStringForm::btnDeleteClick() {
    if (lines_.empty()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_1")));
        return;
    }
    const int row = CurrentLine();
    // Deleting is refused while a row is being edited or when no row is current.
    if (state_ != TableState::Browse || row < 0 || row >= int(lines_.size())) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_2")));
        return;
    }
    lines_.erase(lines_.begin() + row);
    filling_ = true;
    grString->removeRow(row);
    filling_ = false;
    lblFooter->setText(QString::number(lines_.size()));
    dsControlStateChange();
}

void TStringForm::btnClearClick() {
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_0"))) != dialogs::Answer::Yes)
        return;
    // Posts before clearing so the table returns to Browse and the buttons match the now empty
    // table.
    Post();
    lines_.clear();
    filling_ = true;
    grString->setRowCount(0);
    filling_ = false;
    lblFooter->setText(QStringLiteral("0"));
    dsControlStateChange();
}

void TStringForm::btnSaveClick() {
    Post();
}

void TStringForm::btnCancelClick() {
    Cancel();
}

void TStringForm::MoveLine(int delta) {
    const int row = CurrentLine();
    const int target = row + delta;
    if (state_ != TableState::Browse || row < 0 || target < 0 || target >= int(lines_.size()))
        return;
    suspended_ = true;
    std::swap(lines_[size_t(row)], lines_[size_t(target)]);
    ShowLine(row);
    ShowLine(target);
    filling_ = true;
    // filling_ keeps the row change from being handled as a move away from an edited row.
    grString->setCurrentCell(target, 1);
    filling_ = false;
    suspended_ = false;
    dsControlStateChange();
}

void TStringForm::btnUpClick() {
    MoveLine(-1);
}

void TStringForm::btnDownClick() {
    MoveLine(1);
}

// In Closed neither browse nor edit is true, so every button here is disabled.
void TStringForm::dsControlStateChange() {
    if (suspended_)
        return;
    const bool browse = state_ == TableState::Browse;
    const bool edit = state_ == TableState::Edit;
    btnAdd->setEnabled(browse || edit);
    btnInsert->setEnabled(browse || edit);
    btnDelete->setEnabled(browse);
    btnSave->setEnabled(edit);
    btnCancel->setEnabled(edit);
    btnClear->setEnabled(browse);
    UpdateMoveButtons();
}

void TStringForm::UpdateMoveButtons() {
    if (suspended_)
        return;
    const bool browse = state_ == TableState::Browse;
    const int row = CurrentLine();
    // Example: with 3 lines, row 2 cannot go down and row 0 cannot go up.
    btnDown->setEnabled(browse && row >= 0 && row < int(lines_.size()) - 1);
    btnUp->setEnabled(browse && row > 0);
}

// result_ changes only when the text is built; an error leaves the earlier result.
bool TStringForm::BuildScaleText() {
    auto built = scalefiles::BuildScaleText(lines_);
    if (!built) {
        siLangRT.Error(QString::fromStdString(engine::ScaleFileErrorText(built.error(), DataModuleTexts())));
        return false;
    }
    result_ = std::move(*built);
    return true;
}

void TStringForm::done(int result) {
    // A pending edit is posted whichever button ends the dialog.
    Post(); // FormCloseQuery
    if (result == QDialog::Accepted) {
        // Example: maxLength_ 100 and a total of 120 characters shows the IDS_18–IDS_20 sentence
        // with 120 and 100; returning before TSimpleForm::done keeps the dialog open, and a failed
        // build does the same.
        if (!lines_.empty()) {
            const size_t sum = scalefiles::EditorTextLength(lines_);
            if (sum > size_t(maxLength_)) {
                siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_18")) + QString::number(sum) +
                               siLangRT.Text(QStringLiteral("IDS_19")) + QString::number(maxLength_) +
                               siLangRT.Text(QStringLiteral("IDS_20")));
                return;
            }
        }
        if (!BuildScaleText())
            return;
    }
    TSimpleForm::done(result);
}

// displayText starts as currentDisplay, so it keeps that value when loading fails or the dialog is
// cancelled; scaleText changes only after Применить.
void EditScaleText(std::string &scaleText, const QString &currentDisplay, int maxLength, bool singleLine,
                   QString &displayText) {
    displayText = currentDisplay;
    TStringForm form;
    std::vector<std::pair<QString, int>> fonts;
    // Fonts are read only when the data module exists and its connection is open; otherwise the
    // list stays empty and fonts show as numbers.
    if (TMainData *data = TMainData::Instance(); data && data->BaseConnect.IsOpen()) {
        db::Statement qryFont(data->BaseConnect, "SELECT * FROM SPR_FONT ORDER BY NUM");
        while (qryFont.Next())
            fonts.emplace_back(QString::fromStdString(qryFont.Column("TITLE").AsText()),
                               int(qryFont.Column("NUM").AsInt64()));
        // Without the font list the text can still be edited: the reason is shown, the fonts stay numbers.
        if (!qryFont.status().ok()) {
            fonts.clear();
            form.siLangRT.Error(DatabaseFailureMessage(qryFont.status()));
        }
    }
    form.LoadFonts(fonts);
    if (!form.LoadLines(scaleText))
        return;
    form.SetMaxLength(maxLength);
    // In working mode 2000 the font column is hidden.
    form.SetFontColumnVisible(WorkMode != 2000);
    form.SetSingleLine(singleLine);
    if (TSimpleForm::RunModal(form) != QDialog::Accepted)
        return;
    scaleText = form.Result().scaleText;
    displayText = QString::fromStdString(form.Result().displayText);
}
