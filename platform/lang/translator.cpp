#include "translator.h"

#include <climits>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

namespace lang {

namespace {

const QString kCaption = QStringLiteral(".Caption");
const QString kHint = QStringLiteral(".Hint");
// The dynamic property naming a widget's accessible name among the standard texts.
const char *const kAccessibleTextId = "accessibleTextId";
// The dynamic properties of a widget that words what it shows with standard texts: the identifiers
// it asks for, and the texts given back in the language shown (same order).
const char *const kWordIds = "standardTextIds";
const char *const kWords = "standardTexts";
// A name set here from what the widget shows, so that it follows what is shown.
const char *const kDerived = "accessibleNameFromText";

// Texts every component holds: the captions of the standard boxes and their buttons.
const std::pair<const char *, const char *> kStandardTexts[] = {
    {"Box.Error", "Ошибка"},
    {"Box.Warning", "Внимание"},
    {"Box.Information", "Информация"},
    {"Box.Confirmation", "Подтвердить"},
    {"Button.OK", "ОК"},
    {"Button.Cancel", "Отмена"},
    {"Button.Yes", "&Да"},
    {"Button.No", "&Нет"},
    {"Button.Abort", "&Прекратить"},
    {"Button.Retry", "&Повторить"},
    {"Button.Ignore", "&Игнорировать"},
    {"Button.All", "&Все"},
    {"Button.NoToAll", "Н&ет для Всех"},
    {"Button.YesToAll", "Да для &Всех"},
    {"Button.Help", "&Помощь"},
    {"File.Folder", "Папка"},
    // Names a screen reader gives to the parts of a grid that show no text of their own.
    {"Grid.Filter", "Фильтр"},
    {"Grid.FilterActive", "Фильтр включён"},
    {"Grid.ClearFilter", "Очистить фильтр"},
    {"Grid.Footer", "Итоги"},
    // The words of the grid's filter bar: the word joining two conditions and the worded operators.
    {"Grid.FilterAnd", "и"},
    {"Grid.FilterLike", "похоже на"},
    {"Grid.FilterNotLike", "не похоже на"},
    {"Grid.FilterBeginsWith", "начинается с"},
    {"Grid.FilterContains", "содержит"},
    // How a screen reader tells a tick of a grid's check box column (after the column's caption).
    {"Grid.Ticked", "отмечено"},
    {"Grid.Unticked", "не отмечено"},
    {"File.Type", "Файл %1"},
};

bool IsNumber(const QString &text) {
    bool number = false;
    text.toLongLong(&number);
    return number;
}

// The column captions of a table view over a model (a grid's table). A view without a name of its own
// takes its parent's: the grid widget wrapping it.
template <typename F> void ForColumns(QTableView *view, F f) {
    QObject *owner = view->objectName().isEmpty() ? view->parent() : view;
    QAbstractItemModel *model = view->model();
    if (!owner || owner->objectName().isEmpty() || owner->property("noTranslate").toBool() || !model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (IsNumber(caption)) // numbered columns (positions 1, 2, ...) have nothing to translate
            continue;
        f(
            owner->objectName() + QStringLiteral(".Column%1").arg(c) + kCaption,
            [model, c] { return model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); },
            [model, c](const QString &t) { model->setHeaderData(c, Qt::Horizontal, t, Qt::DisplayRole); });
    }
}

// Calls f(id, getter, setter) for every translatable text of one object.
template <typename F> void ForTexts(QObject *object, bool isRoot, F f) {
    if (auto *view = qobject_cast<QTableView *>(object); view && !qobject_cast<QTableWidget *>(view)) {
        ForColumns(view, f);
        if (view->objectName().isEmpty())
            return;
    }
    const QString name = object->objectName();
    if (name.isEmpty() || object->property("noTranslate").toBool())
        return;
    if (auto *w = qobject_cast<QWidget *>(object)) {
        if (isRoot)
            f(
                name + kCaption, [w] { return w->windowTitle(); },
                [w](const QString &t) { w->setWindowTitle(t); });
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            f(
                name + kCaption, [b] { return b->text(); }, [b](const QString &t) { b->setText(t); });
        else if (auto *l = qobject_cast<QLabel *>(w))
            f(
                name + kCaption, [l] { return l->text(); }, [l](const QString &t) { l->setText(t); });
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            f(
                name + kCaption, [g] { return g->title(); }, [g](const QString &t) { g->setTitle(t); });
        else if (auto *m = qobject_cast<QMenu *>(w))
            f(
                name + kCaption, [m] { return m->title(); }, [m](const QString &t) { m->setTitle(t); });
        else if (auto *table = qobject_cast<QTableWidget *>(w)) {
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem *header = table->horizontalHeaderItem(c))
                    f(
                        name + QStringLiteral(".Column%1").arg(c) + kCaption,
                        [header] { return header->text(); },
                        [header](const QString &t) { header->setText(t); });
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                f(
                    name + QStringLiteral(".Tab%1").arg(i) + kCaption, [tabs, i] { return tabs->tabText(i); },
                    [tabs, i](const QString &t) { tabs->setTabText(i, t); });
        }
        f(
            name + kHint, [w] { return w->toolTip(); }, [w](const QString &t) { w->setToolTip(t); });
    } else if (auto *a = qobject_cast<QAction *>(object)) {
        f(
            name + kCaption, [a] { return a->text(); }, [a](const QString &t) { a->setText(t); });
        // An action without a tool tip of its own shows its text as one: that is no text to translate.
        f(
            name + kHint,
            [a] {
                QString shown = a->text();
                return a->toolTip() == shown.remove(QLatin1Char('&')) ? QString() : a->toolTip();
            },
            [a](const QString &t) { a->setToolTip(t); });
    }
}

bool HasWord(const QString &text) {
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

// Whether a widget's accessible name may be (re)set from what is shown: it has none, it is only the
// object's internal name, or it was set here before.
bool MayName(QWidget *w) {
    const QString current = w->accessibleName();
    return current.isEmpty() || current == w->objectName() || w->property(kDerived).toBool();
}

// A widget that carries no more than its internal name as its accessible name.
bool NamedInternally(QWidget *w) {
    return !w->objectName().isEmpty() && w->accessibleName() == w->objectName();
}

void SetShownName(QWidget *w, QString name) {
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    if (name.isEmpty())
        return;
    w->setAccessibleName(name);
    w->setProperty(kDerived, true);
}

// Leaves a widget to the name its kind gives by itself (a label's text, a progress bar's value).
void ForgetInternalName(QWidget *w) {
    w->setAccessibleName(QString());
    w->setProperty(kDerived, false);
}

bool IsField(QWidget *w) {
    if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTextEdit *>(w) ||
        qobject_cast<QPlainTextEdit *>(w))
        return true;
    // The line edit inside a combo box or a spin box is named with its owner.
    return qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parentWidget()) &&
           !qobject_cast<QAbstractSpinBox *>(w->parentWidget());
}

// A label with words (an empty one, such as an outcome line before any outcome, names nothing).
QLabel *LabelWidget(QLayoutItem *item) {
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label && !label->text().trimmed().isEmpty() ? label : nullptr;
}

bool IsFieldItem(QLayoutItem *item) {
    return item && item->widget() && IsField(item->widget());
}

bool Holds(QLayoutItem *item, QWidget *field) {
    if (!item)
        return false;
    if (item->widget() == field)
        return true;
    if (QLayout *inner = item->layout())
        for (int i = 0; i < inner->count(); ++i)
            if (Holds(inner->itemAt(i), field))
                return true;
    return false;
}

// The label that a layout puts beside a field: the form layout's label of the row, the grid's cell to
// the left (or above), in a row of widgets the label before it (or, when that one is the unit of the
// field before, the unit after it). A field in a row of its own within a grid cell takes the cell's
// label when its row has none.
QLabel *LayoutLabel(QLayout *layout, QWidget *field) {
    if (!layout)
        return nullptr;
    if (auto *form = qobject_cast<QFormLayout *>(layout))
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
            return label;
    int index = -1;
    for (int i = 0; i < layout->count() && index < 0; ++i)
        if (Holds(layout->itemAt(i), field))
            index = i;
    if (index < 0)
        return nullptr;
    QLayoutItem *item = layout->itemAt(index);
    if (item->layout())
        if (QLabel *label = LayoutLabel(item->layout(), field))
            return label;
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row, column, rows, columns;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        if (column > 0)
            if (QLabel *label = LabelWidget(grid->itemAtPosition(row, column - 1)))
                return label;
        // A check box reads as its label after it.
        if (qobject_cast<QAbstractButton *>(field))
            if (QLabel *label = LabelWidget(grid->itemAtPosition(row, column + columns)))
                return label;
        // A label above, in the field's own column (a line across the columns is no caption of it).
        if (row == 0)
            return nullptr;
        QLabel *above = LabelWidget(grid->itemAtPosition(row - 1, column));
        if (!above)
            return nullptr;
        int aboveRow, aboveColumn, aboveRows, aboveColumns;
        grid->getItemPosition(grid->indexOf(above), &aboveRow, &aboveColumn, &aboveRows, &aboveColumns);
        return aboveColumn == column && aboveColumns <= columns ? above : nullptr;
    }
    if (qobject_cast<QBoxLayout *>(layout) && item->widget() == field) {
        // A label between two fields is the unit of the one before ("дн."), unless it ends in a colon
        // as a label of the one after does ("По:").
        QLabel *before = index > 0 ? LabelWidget(layout->itemAt(index - 1)) : nullptr;
        if (before && (!(index > 1 && IsFieldItem(layout->itemAt(index - 2))) ||
                       before->text().trimmed().endsWith(QLatin1Char(':'))))
            return before;
        if (index > 0 && index + 1 < layout->count())
            return LabelWidget(layout->itemAt(index + 1));
    }
    return nullptr;
}

// The label placed by hand beside a field: the nearest one to its left on the same line, else the
// nearest one just above it.
QLabel *PlacedLabel(QWidget *field) {
    QWidget *parent = field->parentWidget();
    if (!parent)
        return nullptr;
    const QRect f = field->geometry();
    QLabel *best = nullptr;
    int bestDistance = INT_MAX;
    for (QLabel *label : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        const QRect l = label->geometry();
        if (label->text().isEmpty() || l.isEmpty())
            continue;
        int distance = INT_MAX;
        if (l.right() <= f.left() + 2 && l.bottom() >= f.top() && l.top() <= f.bottom())
            distance = f.left() - l.right();
        else if (l.bottom() <= f.top() + 2 && l.left() < f.right() && l.right() > f.left() - 8)
            distance = 1000 + f.top() - l.bottom();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = label;
        }
    }
    return best;
}

bool InsideComboBox(QWidget *w) {
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p))
            return true;
    return false;
}

// A grid, a picture or a bar that shows no words of its own is named by the title of the group it
// stands in, or by its window's caption.
QString PlaceName(QWidget *w) {
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *group = qobject_cast<QGroupBox *>(p); group && !group->title().isEmpty())
            return group->title();
        if (p->isWindow())
            break;
    }
    return w->window()->windowTitle();
}

// The label the operator reads for a field or a check box without a text of its own: the one whose
// buddy it is, the one a layout puts beside it, or the one placed beside it.
QLabel *LabelOf(QWidget *w, const QHash<QWidget *, QLabel *> &buddies) {
    if (QLabel *label = buddies.value(w))
        return label;
    if (w->parentWidget())
        if (QLabel *label = LayoutLabel(w->parentWidget()->layout(), w))
            return label;
    return PlacedLabel(w);
}

// What the operator sees of a button: its text without the mnemonic mark, or its tool tip when the
// text is only a sign ("?", "..."); without a tool tip, the label of its row before the sign ("Name:
// ...") or alone (a check box without a text of its own).
QString ButtonName(QAbstractButton *b, const QHash<QWidget *, QLabel *> &buddies) {
    QString name = b->text();
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    if (HasWord(name))
        return name;
    if (!b->toolTip().isEmpty())
        return b->toolTip();
    if (QLabel *label = LabelOf(b, buddies))
        return name.isEmpty() ? label->text() : label->text().trimmed() + QLatin1Char(' ') + name;
    return name;
}

template <typename F> void ForTree(QWidget *root, F f) {
    ForTexts(root, true, f);
    for (QObject *child : root->findChildren<QObject *>())
        ForTexts(child, false, f);
}

} // namespace

Translator::Translator(const QString &component, Dispatcher &dispatcher, QObject *parent)
    : QObject(parent), component_(component), dispatcher_(dispatcher) {
    for (const auto &[id, text] : kStandardTexts)
        if (!dispatcher_.HasBuiltIn(component_, QString::fromUtf8(id)))
            dispatcher_.RegisterBuiltIn(component_, QString::fromUtf8(id), QString::fromUtf8(text));
    auto reapply = [this] {
        for (const QPointer<QWidget> &w : bound_)
            if (w)
                Apply(w);
    };
    connect(&dispatcher_, &Dispatcher::LanguageChanged, this, reapply);
    connect(&dispatcher_, &Dispatcher::TextsChanged, this, reapply);
}

void Translator::Add(const QString &id, const QString &builtIn) {
    dispatcher_.RegisterBuiltIn(component_, id, builtIn);
}

void Translator::Add(std::initializer_list<std::pair<const char *, const char *>> texts) {
    for (const auto &[id, text] : texts)
        Add(QString::fromUtf8(id), QString::fromUtf8(text));
}

QString Translator::Text(const QString &id) const {
    return dispatcher_.Text(component_, id);
}

void Translator::Capture(QWidget *root) {
    ForTree(root, [this](const QString &id, auto get, auto) {
        const QString text = get();
        if (!text.isEmpty() && !dispatcher_.HasBuiltIn(component_, id))
            dispatcher_.RegisterBuiltIn(component_, id, text);
    });
}

void Translator::Apply(QWidget *root) const {
    ForTree(root, [this](const QString &id, auto, auto set) {
        const QString text = dispatcher_.Text(component_, id);
        if (!text.isEmpty() || dispatcher_.HasBuiltIn(component_, id))
            set(text);
    });
    NameForScreenReaders(root);
}

void Translator::NameForScreenReaders(QWidget *root) const {
    // A screen reader names every control by what the operator sees, in the language shown: buttons by
    // their text (or hint, or label), fields by their label (or hint, or place), grids, pictures and
    // bars by their place. A name the window gave on purpose is kept, and so is an internal one where
    // nothing shown names the control.
    QHash<QWidget *, QLabel *> buddies;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->buddy())
            buddies.insert(label->buddy(), label);
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!MayName(w) || InsideComboBox(w))
            continue;
        QString name;
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            name = ButtonName(b, buddies);
        } else if (IsField(w)) {
            if (QLabel *label = LabelOf(w, buddies))
                name = label->text();
            else if (!w->toolTip().isEmpty())
                name = w->toolTip();
            else if (NamedInternally(w))
                name = PlaceName(w);
        } else if (qobject_cast<QAbstractItemView *>(w) || (w->inherits("grid::GridView") && w != root)) {
            name = PlaceName(w);
        } else if (NamedInternally(w) && w != root) {
            // A label reads its own text; a picture or a bar without words reads its hint or its place.
            auto *label = qobject_cast<QLabel *>(w);
            if (label && !label->text().isEmpty())
                ForgetInternalName(w);
            else
                name = !w->toolTip().isEmpty() ? w->toolTip() : PlaceName(w);
        }
        // Nothing shown names it (a hidden button without text): the window's name stays.
        SetShownName(w, name);
    }
    // Parts shared by many windows (the grid's filter bar and footer) name the text they are known by,
    // and word what they show with the texts they ask for.
    for (QWidget *w : widgets) {
        const QString id = w->property(kAccessibleTextId).toString();
        if (!id.isEmpty() && dispatcher_.HasBuiltIn(component_, id))
            w->setAccessibleName(Text(id));
        const QStringList ids = w->property(kWordIds).toStringList();
        if (!ids.isEmpty()) {
            QStringList texts;
            for (const QString &textId : ids)
                texts << Text(textId);
            if (w->property(kWords).toStringList() != texts)
                w->setProperty(kWords, texts);
        }
    }
}

void Translator::Bind(QWidget *root) {
    Capture(root);
    Apply(root);
    bound_.append(QPointer<QWidget>(root));
}

dialogs::Answer Translator::Message(dialogs::BoxKind kind, const QString &text,
                                    dialogs::Buttons buttons) const {
    static const char *const kCaptions[] = {"Box.Error", "Box.Information", "Box.Warning",
                                            "Box.Confirmation"};
    dialogs::Box box;
    box.kind = kind;
    box.caption = Text(QString::fromLatin1(kCaptions[int(kind)]));
    box.text = text;
    box.buttons = buttons;
    box.buttonTexts = {Text(QStringLiteral("Button.OK")), Text(QStringLiteral("Button.Cancel")),
                       Text(QStringLiteral("Button.Yes")), Text(QStringLiteral("Button.No"))};
    return dialogs::Dialogs::Current().Message(box);
}

void Translator::Error(const QString &text) const {
    Message(dialogs::BoxKind::Error, text, dialogs::Buttons::Ok);
}

void Translator::Information(const QString &text) const {
    Message(dialogs::BoxKind::Information, text, dialogs::Buttons::Ok);
}

dialogs::Answer Translator::Warning(const QString &text, dialogs::Buttons buttons) const {
    return Message(dialogs::BoxKind::Warning, text, buttons);
}

dialogs::Answer Translator::Confirm(const QString &text, dialogs::Buttons buttons) const {
    return Message(dialogs::BoxKind::Confirmation, text, buttons);
}

QString Translator::Input(const QString &caption, const QString &prompt, const QString &text) const {
    return dialogs::Dialogs::Current().Input(caption, prompt, text);
}

namespace {
void FileTypes(const Translator &t, dialogs::FileRequest &request) {
    if (request.folderType.isEmpty())
        request.folderType = t.Text(QStringLiteral("File.Folder"));
    if (request.fileType.isEmpty())
        request.fileType = t.Text(QStringLiteral("File.Type"));
}
} // namespace

QString Translator::OpenFile(dialogs::FileRequest request) const {
    FileTypes(*this, request);
    return dialogs::Dialogs::Current().OpenFile(request);
}

QString Translator::SaveFile(dialogs::FileRequest request) const {
    FileTypes(*this, request);
    return dialogs::Dialogs::Current().SaveFile(request);
}

bool Translator::SaveToFile(const QString &path, QString *error) const {
    return dispatcher_.SaveComponentToFile(component_, path, error);
}

} // namespace lang
