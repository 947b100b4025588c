/*
 * Base dialog of the program's windows. The constructor builds panForm with a stretching panMain
 * over a 47-pixel button bar, a hidden translation button, the help texts and an F1 shortcut, and
 * counts the window as open with the data module unless it is the main form. FormCreate, which
 * subclasses call after making their controls, binds the language texts and installs the
 * date-editor Tab filter once, then loads the language file each time it runs. showEvent and event
 * keep the window on the available screen area and fit it again once the window manager's frame
 * arrives. Free helpers build named buttons, an export menu, two-column numbered lists and the
 * help path; RunModal lets ModalRunner stand in for exec.
 */
#include "frmSimpleForm.h"

#include "base/unitAppPath.h"
#include "dmMainData.h"
#include "lang/translationeditor.h"

#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// When set, RunModal calls it in place of exec, so every modal run made through RunModal, the
// language and translation dialogs included, goes through it.
std::function<int(QDialog &)> TSimpleForm::ModalRunner;

namespace {

// The control Tab (or Shift+Tab) goes to from `from`: the next (previous) one of its window that is
// shown, enabled and takes the focus by Tab.
QWidget *NextTabStop(QWidget *from, bool forward) {
    QWidget *w = from;
    for (;;) {
        // Stops with null when the chain ends or comes back to the start. Children of `from`, such
        // as a date editor's inner line edit, and widgets with a focus proxy are passed over.
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (w->window() == from->window() && !from->isAncestorOf(w) && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            return w;
    }
}

// A date editor showing no date (its "empty" text at its minimum) has no part of a date to move to, and
// would keep Tab and Shift+Tab for good: they go on to the next or previous control instead.
class TEmptyDatePassesTab : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Only plain Tab and Shift+Tab count; with Control or Alt held the key goes on as usual.
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto *edit = qobject_cast<QDateTimeEdit *>(watched);
        if (!edit || edit->specialValueText().isEmpty() || edit->dateTime() != edit->minimumDateTime())
            return false;
        // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift, and both move backward.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        if (QWidget *next = NextTabStop(edit, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // The key is consumed even when no next control is found, so focus stays on the editor.
        return true;
    }
};

} // namespace

TSimpleForm::~TSimpleForm() {
    // Only windows that called WindowOpening report closing, so the main form and windows made
    // without a data module keep the count balanced.
    if (TMainData *data = TMainData::Instance(); data && counted_)
        data->WindowClosed();
}

int TSimpleForm::RunModal(QDialog &dialog) {
    if (ModalRunner)
        return ModalRunner(dialog);
    return dialog.exec();
}

QPushButton *AddNamedButton(QWidget *owner, QBoxLayout *row, const char *name, const char *text) {
    auto *button = new QPushButton(QString::fromUtf8(text), owner);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    return button;
}

QPushButton *MakeExportButton(QWidget *owner, const ExportChoices &choices) {
    auto *button = new QPushButton(QStringLiteral("Перенести в..."), owner);
    button->setObjectName(QStringLiteral("btnExport"));
    auto *menu = new QMenu(button);
    // `items` refers to the handlers inside `choices` only while the loop runs. A handler that is
    // not set gets no menu entry, so with none set the menu is empty.
    const struct {
        const char *name, *text;
        const std::function<void()> &handler;
    } items[] = {{"miExcel", "Excel", choices.excel},
                 {"miText", "Текст", choices.text},
                 {"miCSV", "CSV", choices.csv}};
    for (const auto &item : items) {
        if (!item.handler)
            continue;
        QAction *action = menu->addAction(QString::fromUtf8(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        // With `owner` as context, the connection ends when the owner is destroyed.
        QObject::connect(action, &QAction::triggered, owner, item.handler);
    }
    button->setMenu(menu);
    return button;
}

QComboBox *MakeNumberedList(QWidget *owner, const char *name) {
    auto *list = new QComboBox(owner);
    list->setObjectName(QString::fromLatin1(name));
    list->setAccessibleName(QString::fromLatin1(name));
    auto *view = new QTableView(list);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    // Column 0 holds the text the combo box shows and column 1 the number; the table view shows
    // both without headers or grid.
    list->setModel(new QStandardItemModel(0, 2, list));
    list->setView(view);
    list->setMaxVisibleItems(10);
    return list;
}

void FillNumberedList(QComboBox *list, const QList<std::pair<qlonglong, QString>> &rows) {
    // Expects a list made by MakeNumberedList, whose model is a QStandardItemModel.
    auto *model = static_cast<QStandardItemModel *>(list->model());
    model->removeRows(0, model->rowCount());
    for (const auto &[number, text] : rows) {
        auto *title = new QStandardItem(text);
        title->setData(number, Qt::UserRole);
        // For example, {42, "Milk"} becomes "Milk" with 42 under Qt::UserRole, next to the cell
        // "42".
        model->appendRow({title, new QStandardItem(QString::number(number))});
    }
    if (auto *view = qobject_cast<QTableView *>(list->view())) {
        view->horizontalHeader()->setStretchLastSection(false);
        view->resizeColumnToContents(1);
        view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Ends with nothing selected, even when the same rows were selected before.
    list->setCurrentIndex(-1);
}

QBoxLayout *TSimpleForm::ButtonRow() {
    // panButton's box layout is reused; a horizontal one is made on the first call.
    if (auto *row = qobject_cast<QBoxLayout *>(panButton->layout()))
        return row;
    return new QHBoxLayout(panButton);
}

QPushButton *TSimpleForm::AddButton(const char *name, const char *text) {
    return AddNamedButton(panButton, ButtonRow(), name, text);
}

bool EditTranslations(lang::Translator &component, QWidget *parent) {
    lang::TranslationEditor editor(component, parent);
    // A cancelled editor returns false and applies nothing.
    if (TSimpleForm::RunModal(editor) != QDialog::Accepted)
        return false;
    editor.ApplyEdits();
    // With no language file, the edits stay applied in memory and false is returned; true comes
    // only after a successful save.
    if (LanguageFile.isEmpty())
        return false;
    QString why;
    if (!component.SaveToFile(LanguageFile, &why)) {
        component.Error(why);
        return false;
    }
    return true;
}

QString HelpFilePath() {
    // Mode 2000 uses the SR guide and every other mode the RV guide.
    const QString name = WorkMode == 2000 ? SystemSettings.HELPSRfile : SystemSettings.HELPRVfile;
    // The guides ship as PDF documents; a setting naming anything else (a program, a script, a file
    // outside the help folder) opens nothing.
    if (!IsPlainName(name) || !name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return {};
    return HelpFolder + name;
}

TSimpleForm::TSimpleForm(const QString &component, QWidget *parent)
    : QDialog(parent), siLangRT(component, lang::Dispatcher::Instance(), this) {
    // The component name is also the window's object name, and only "TMainForm" is left out of the
    // window count.
    setObjectName(component);
    // A window opening first makes sure the user database is still the file it was opened as, before
    // it reads anything from it.
    if (TMainData *data = TMainData::Instance(); data && component != QLatin1String("TMainForm")) {
        data->WindowOpening();
        counted_ = true;
    }
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPixelSize(11);
    setFont(base);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    panForm = new QWidget(this);
    panForm->setObjectName(QStringLiteral("panForm"));
    outer->addWidget(panForm);
    auto *inner = new QVBoxLayout(panForm);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    panMain = new QWidget(panForm);
    panMain->setObjectName(QStringLiteral("panMain"));
    panButton = new QWidget(panForm);
    panButton->setObjectName(QStringLiteral("panButton"));
    // The bar has a fixed height, and panMain gets stretch 1, so every other change in the window
    // height goes to panMain.
    panButton->setFixedHeight(47);
    QFont buttons = font();
    buttons.setPixelSize(13);
    buttons.setBold(true);
    panButton->setFont(buttons);
    inner->addWidget(panMain, 1);
    inner->addWidget(panButton);

    btnTrans = new QPushButton(QStringLiteral("Перевод"), panForm);
    btnTrans->setObjectName(QStringLiteral("btnTrans"));
    // Placed with fixed geometry at the top left of panForm, outside the layouts; FormCreate shows
    // it in translation mode and raises it above them.
    btnTrans->setGeometry(0, 0, 75, 25);
    QFont bold = font();
    bold.setBold(true);
    btnTrans->setFont(bold);
    btnTrans->hide();
    connect(btnTrans, &QPushButton::clicked, this, &TSimpleForm::btnTransClick);

    siLangRT.Add(
        {{"IDS_01", "Файл помощи"}, {"IDS_02", "не найден!"}, {"IDS_03", "Ошибка открытия помощи!"}});
    // WindowShortcut makes F1 work anywhere in this window.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &TSimpleForm::OpenHelpFile);
}

void TSimpleForm::FormCreate() {
    // FormCreate may run more than once, for example through RefreshAfterSettings; bound_ keeps
    // the binding and the filter to the first run, so date editors made after it get no filter.
    if (!bound_) {
        siLangRT.Bind(this);
        bound_ = true;
        auto *passTab = new TEmptyDatePassesTab(this);
        for (QDateTimeEdit *edit : findChildren<QDateTimeEdit *>())
            edit->installEventFilter(passTab);
    }
    btnTrans->setVisible(TranslationMode);
    btnTrans->raise();
    // The language file is read again on each run, so texts edited on disk take effect the next
    // time this runs.
    if (!LanguageFile.isEmpty())
        siLangRT.Owner().LoadFromFile(LanguageFile);
    if (LanguageCode == kBuiltInLanguage)
        siLangRT.Owner().SetActiveLanguage(1);
}

void TSimpleForm::OpenHelpFile() {
    const QString name = WorkMode == 2000 ? SystemSettings.HELPSRfile : SystemSettings.HELPRVfile;
    const QString path = HelpFilePath();
    const QString lf = QStringLiteral("\n\r");
    // A name the checks reject leaves the path empty, and the message then names the help folder
    // and the name as set.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_01")) + lf + QLatin1Char('"') +
                       (path.isEmpty() ? HelpFolder + name : path) + QLatin1Char('"') + lf +
                       siLangRT.Text(QStringLiteral("IDS_02")));
        return;
    }
    if (!dialogs::Dialogs::Current().ShellOpen(path))
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_03")));
}

void KeepOnScreen(QWidget *window) {
    if (!window || !window->isWindow())
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame (title bar and borders) around the client area, as the window manager draws it.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // Frame extras are clamped at 0 for windows whose frame is not known yet.
    const int extraW = std::max(0, frame.width() - client.width());
    const int extraH = std::max(0, frame.height() - client.height());
    // The client shrinks just enough for client plus frame to fit the area, but never below the
    // minimum size.
    const int width = std::max(window->minimumWidth(), std::min(client.width(), area.width() - extraW));
    const int height = std::max(window->minimumHeight(), std::min(client.height(), area.height() - extraH));
    if (width != client.width() || height != client.height())
        window->resize(width, height);
    const QRect now = window->frameGeometry();
    int x = now.x(), y = now.y();
    // For example, an area reaching x 1279 and a 400-wide frame at x 1000 (right edge 1399) moves
    // to x = 1279 - 400 + 1 = 880.
    if (now.right() > area.right())
        x = area.right() - now.width() + 1;
    if (now.bottom() > area.bottom())
        y = area.bottom() - now.height() + 1;
    // Left and top are applied last, so a window larger than the area is pinned to its top-left
    // corner.
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    if (x != now.x() || y != now.y())
        window->move(x, y);
}

void WidenBeforeShown(QWidget *window, int width) {
    if (!window)
        return;
    const auto *form = qobject_cast<TSimpleForm *>(window);
    // Acts only before the first show: a TSimpleForm asks HasBeenShown, any other widget asks
    // whether it is visible.
    if (form ? form->HasBeenShown() : window->isVisible())
        return;
    if (const QScreen *screen = window->screen())
        width = std::min(width, screen->availableGeometry().width() -
                                    std::max(0, window->frameGeometry().width() - window->width()));
    if (width > window->width())
        window->resize(width, window->height());
}

void TSimpleForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!isWindow())
        return;
    shown_ = true;
    KeepOnScreen(this);
    // A frame equal to the client geometry means the window manager has not framed the window yet;
    // frameless windows never wait for one.
    framePending_ = !windowFlags().testFlag(Qt::FramelessWindowHint) && frameGeometry() == geometry();
}

bool TSimpleForm::event(QEvent *event) {
    const bool handled = QDialog::event(event);
    const QEvent::Type type = event->type();
    if (!isWindow() || (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Paint))
        return handled;
    // With no frame pending, only resizes are checked again.
    if (!framePending_ && type != QEvent::Resize)
        return handled;
    // The window manager's frame comes with a move, resize or paint after the window is mapped; while
    // the window is being framed, the frame read may still be a placeholder that does not hold it. A
    // size asked for before the window was mapped may also come only after it: a window that grows
    // past the screen then is fitted again.
    const QRect frame = frameGeometry();
    // A frame equal to the client, or one not enclosing it, is the placeholder and is passed over.
    if (frame == geometry() || !frame.contains(geometry()))
        return handled;
    const bool outside = screen() && !screen()->availableGeometry().contains(frame);
    if (framePending_ || outside) {
        framePending_ = false;
        // Queued, so the refit runs after this event is handled, not inside it; clearing
        // framePending_ first allows one refit per frame arrival.
        QMetaObject::invokeMethod(
            this, [this] { KeepOnScreen(this); }, Qt::QueuedConnection);
    }
    return handled;
}

void TSimpleForm::btnTransClick() {
    // Errors are shown inside EditTranslations, so its result is not used here.
    EditTranslations(siLangRT, this);
}
