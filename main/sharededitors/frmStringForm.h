// The scale text editor: the lines of one ScaleText (font and text each) in a grid, with buttons to
// add, insert, delete, move and clear lines, and EditScaleText, its show function.
//
// The line table works as a small data set: browsing, or editing the current line (a changed cell)
// until the edit is posted ("Записать", a move to another line, a button that changes the lines) or
// cancelled ("Отменить"). An inserted line that is cancelled goes away again.
#pragma once

#include "startup/frmSimpleForm.h"

#include "scalefiles/scaletext.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QTableWidget;

class TStringForm : public TSimpleForm {
    Q_OBJECT
public:
    enum class TableState { Closed, Browse, Edit };

    explicit TStringForm(QWidget *parent = nullptr);

    QGroupBox *grpString = nullptr;
    QTableWidget *grString = nullptr; // columns: 0 "Шрифт" (FONT_NUM), 1 "Текст" (TEXT)
    QLabel *lblFooter = nullptr;      // the number of lines
    QWidget *panControl = nullptr;
    QPushButton *btnAdd = nullptr, *btnInsert = nullptr, *btnDelete = nullptr, *btnUp = nullptr,
                *btnDown = nullptr, *btnSave = nullptr, *btnCancel = nullptr, *btnClear = nullptr;
    QPushButton *btnOk = nullptr, *btnExit = nullptr;

    // Opening: the lines of a ScaleText (zero bytes: the empty-text warning, then one empty line).
    // A malformed text is refused with an error box (false): it is not opened, so nothing of it is lost.
    bool LoadLines(const std::string &scaleText);
    // The fonts offered: SPR_FONT of the user database by NUM (title, number).
    void LoadFonts(const std::vector<std::pair<QString, int>> &fonts);
    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }
    void SetSingleLine(bool singleLine);
    void SetFontColumnVisible(bool visible);
    // The edited ScaleText and its DisplayText (UTF-8), after "Применить".
    const scalefiles::BuiltText &Result() const { return result_; }

    // The posted lines and the table state.
    const std::vector<scalefiles::EditorLine> &Lines() const { return lines_; }
    TableState State() const { return state_; }
    int CurrentLine() const;
    void SetCurrentLine(int row);
    // Types into a cell of the current line (starts an edit), as the grid does.
    void SetCurrentFont(std::optional<int> font);
    void SetCurrentText(const QString &text);

    void btnAddClick();
    void btnInsertClick();
    void btnDeleteClick();
    void btnUpClick();
    void btnDownClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnClearClick();

    void done(int result) override; // FormCloseQuery, then BuildScaleText on the OK result

private:
    bool Post();
    void Cancel();
    void InsertLine(int at);
    void MoveLine(int delta);
    void ShowLine(int row);
    void ShowAll();
    void dsControlStateChange();
    void UpdateMoveButtons();
    void CellEdited();
    bool BuildScaleText();

    std::vector<scalefiles::EditorLine> lines_;
    std::vector<std::pair<QString, int>> fonts_;
    TableState state_ = TableState::Closed;
    int insertingRow_ = -1; // the row of an insert not yet posted
    int maxLength_ = 250;
    bool suspended_ = true; // button updates suspended (loading, moving)
    bool filling_ = false;  // the grid is being filled from the lines
    scalefiles::BuiltText result_;
};

// Opens the editor modally on scaleText. On "Применить" scaleText becomes the edited text and
// displayText its DisplayText; on any other way out scaleText stays and displayText := currentDisplay.
// maxLength: the largest total number of text characters; singleLine hides the buttons that add,
// insert, delete and clear lines. The fonts come from the attached user database.
void EditScaleText(std::string &scaleText, const QString &currentDisplay, int maxLength, bool singleLine,
                   QString &displayText);
