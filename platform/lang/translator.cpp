#include "translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

namespace lang {

namespace {

const QString kCaption = QStringLiteral(".Caption");
const QString kHint = QStringLiteral(".Hint");
// The dynamic property naming a widget's accessible name among the standard texts.
const char *const kAccessibleTextId = "accessibleTextId";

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

// A screen reader names a button by what the operator sees on it: its text without the mnemonic mark,
// or its tool tip when the text is only a sign ("?", "..."). A name the window gave on purpose is kept;
// one that is only the object's internal name, or one set here before, follows the shown text.
void NameButton(QAbstractButton *b) {
    const char *const kDerived = "accessibleNameFromText";
    const QString current = b->accessibleName();
    if (!current.isEmpty() && current != b->objectName() && !b->property(kDerived).toBool())
        return;
    QString name = b->text();
    name.remove(QLatin1Char('&'));
    if (!HasWord(name) && !b->toolTip().isEmpty())
        name = b->toolTip();
    if (name.isEmpty())
        return; // a picture without a hint: the name its window gave stays, an empty one helps no one
    b->setAccessibleName(name);
    b->setProperty(kDerived, true);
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
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        NameButton(b);
    // Parts shared by many windows (the grid's filter bar and footer) name the text they are known by.
    for (QWidget *w : root->findChildren<QWidget *>()) {
        const QString id = w->property(kAccessibleTextId).toString();
        if (!id.isEmpty() && dispatcher_.HasBuiltIn(component_, id))
            w->setAccessibleName(Text(id));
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
