/*
 * Tests the dialogs service in two forms. ScriptedDialogs answers each call from a queue of
 * replies set with Reply and records every call. QtDialogs is the Qt service, run on the offscreen
 * platform. Dialogs::Installer makes a service the one Dialogs::Current returns while it is in
 * scope, and restores the previous one afterwards. Each Qt test starts a timer-driven helper that
 * polls for the modal widget, then reads or closes it while the service call waits in its modal
 * loop. DisplayText and QtFileFilter are checked as plain conversions of message text and
 * "label|pattern" filters.
 */
#include "dialogs/dialogs.h"
#include "dialogs/qtdialogs.h"
#include "dialogs/scripteddialogs.h"
#include "support/qtapp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <utime.h>

using namespace dialogs;

namespace {
// An LF followed by a CR, the reversed pair that ScriptedDialogs records unchanged and DisplayText
// turns into one newline.
const QString kBreak = QStringLiteral("\n\r");
}

TEST(ScriptedDialogs, RecordsEveryCallExactlyAndAnswersInOrder) {
    ScriptedDialogs script;
    Dialogs::Installer use(script);
    // Replies are used in order, one per call. There are five replies for six calls because
    // ShellOpen is recorded but takes no reply, so the script is Finished afterwards.
    script.Reply(Answer::No).Reply(Answer::Cancel).Reply("Новое имя").Reply("").Reply("/tmp/x.sil");

    const QString text = QStringLiteral("Вопрос") + kBreak + QStringLiteral("\"путь\"");
    EXPECT_EQ(Dialogs::Current().Confirm(text), Answer::No);
    EXPECT_EQ(Dialogs::Current().Confirm(QStringLiteral("Сохранить?"), Buttons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(
        Dialogs::Current().Input(QStringLiteral("Имя"), QStringLiteral("Введите имя:"), QStringLiteral("a")),
        QStringLiteral("Новое имя"));
    EXPECT_EQ(
        Dialogs::Current().Input(QStringLiteral("Имя"), QStringLiteral("Введите имя:"), QStringLiteral("b")),
        QString()); // Cancel
    EXPECT_EQ(Dialogs::Current().SaveFile({QStringLiteral("Сохранить"),
                                           QStringLiteral("/tmp"),
                                           {},
                                           QStringLiteral("Файл перевода|*.sil"),
                                           {}}),
              QStringLiteral("/tmp/x.sil"));
    EXPECT_TRUE(Dialogs::Current().ShellOpen(QStringLiteral("/tmp/EXPORT/Товары.txt")));

    // Calls holds every call in the order made, while Boxes holds only the two message boxes.
    ASSERT_EQ(script.Calls().size(), 6u);
    EXPECT_TRUE(script.Finished());
    const Call &first = script.Calls()[0];
    EXPECT_EQ(first.kind, CallKind::Message);
    EXPECT_EQ(first.boxKind, BoxKind::Confirmation);
    // Confirm called without buttons defaults to YesNo.
    EXPECT_EQ(first.buttons, Buttons::YesNo);
    EXPECT_EQ(first.text, text); // LF CR kept as is
    EXPECT_EQ(script.Calls()[1].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(script.Calls()[2].initial, QStringLiteral("a"));
    EXPECT_EQ(script.Calls()[4].kind, CallKind::SaveFile);
    EXPECT_EQ(script.Calls()[4].file.filter, QStringLiteral("Файл перевода|*.sil"));
    EXPECT_EQ(script.Calls()[5].kind, CallKind::ShellOpen);
    EXPECT_EQ(script.Boxes().size(), 2u);
}

TEST(ScriptedDialogs, UnexpectedBoxFailsLoudlyNamingItsText) {
    // No replies are queued and no failure handler is set, so the first box throws ScriptError,
    // whose text names the box kind and its message.
    ScriptedDialogs script;
    Dialogs::Installer use(script);
    try {
        Dialogs::Current().Error(QStringLiteral("Таблица пуста!"));
        FAIL() << "no failure";
    } catch (const ScriptError &e) {
        EXPECT_NE(QString::fromStdString(e.what()).indexOf(QStringLiteral("Таблица пуста!")), -1) << e.what();
        EXPECT_NE(std::string(e.what()).find("error box"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(script.Finished());
}

TEST(ScriptedDialogs, WrongKindOrButtonIsAFailureAndGetsTheSafeAnswer) {
    ScriptedDialogs script;
    Dialogs::Installer use(script);
    std::vector<QString> seen;
    // With a handler set, each mismatch is passed to it instead of throwing. Each call still
    // returns an answer of its own kind: an empty text for Input and No for Confirm.
    script.SetFailureHandler([&](const QString &m) { seen.push_back(m); });
    script.Reply(Answer::Yes).Reply(Answer::Yes).Reply("text");
    EXPECT_EQ(Dialogs::Current().Input(QStringLiteral("c"), QStringLiteral("p"), {}),
              QString());                                     // got a button
    Dialogs::Current().Information(QStringLiteral("Готово")); // Yes is not a button of an OK box
    EXPECT_EQ(Dialogs::Current().Confirm(QStringLiteral("Удалить?")), Answer::No); // got a text
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[1].indexOf(QStringLiteral("Готово")), -1);
    EXPECT_NE(seen[2].indexOf(QStringLiteral("Удалить?")), -1);
    // Mismatched replies are still used up, so none remain.
    EXPECT_EQ(script.Pending(), 0u);
}

TEST(ScriptedDialogs, InstallerRestoresThePreviousService) {
    ScriptedDialogs outer, inner;
    Dialogs::Installer a(outer);
    {
        Dialogs::Installer b(inner);
        // The inner installer replaces the outer one only for its own scope.
        EXPECT_EQ(&Dialogs::Current(), &inner);
    }
    EXPECT_EQ(&Dialogs::Current(), &outer);
}

TEST(DialogTexts, DisplayNormalisesLineBreaksAndFiltersConvert) {
    // The breaks are normalised as follows. "\n\r" becomes "\n" and "\n\r\n\r" becomes "\n\n".
    // "\r\n" becomes "\n", and a lone "\r" becomes "\n".
    EXPECT_EQ(DisplayText(QStringLiteral("a\n\rb\n\r\n\rc\r\nd\re")), QStringLiteral("a\nb\n\nc\nd\ne"));
    // Each "label|patterns" pair becomes "label (patterns)". Pairs are joined with ";;" and ';'
    // between patterns becomes a space. A filter already in Qt form passes unchanged.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Файл перевода|*.sil")), QStringLiteral("Файл перевода (*.sil)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Базы|*.mdb;*.MDB|Все|*.*")),
              QStringLiteral("Базы (*.mdb *.MDB);;Все (*.*)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Text (*.txt)")), QStringLiteral("Text (*.txt)"));
}

// The production service on the offscreen platform: a helper presses a button of the modal box.
TEST(QtDialogs, MessageBoxShowsNormalisedTextAndTranslatedButtons) {
    EnsureApp();
    QtDialogs service;
    QString shownText, shownYes;
    int attempts = 0;
    // Message blocks in the box's own loop, so this helper polls every 10 ms, up to 200 tries, for
    // the modal box. Once found, it records the text and the Yes button's label, then clicks No.
    std::function<void()> press = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (++attempts < 200)
                QTimer::singleShot(10, press);
            return;
        }
        shownText = box->text();
        shownYes = box->button(QMessageBox::Yes)->text();
        box->button(QMessageBox::No)->click();
    };
    QTimer::singleShot(0, press);
    // The last member holds button captions; the third, "&Да", must appear on the Yes button.
    Box box{BoxKind::Confirmation,
            QStringLiteral("Подтвердить"),
            QStringLiteral("Сохранить?\n\rДа или нет"),
            Buttons::YesNoCancel,
            {QString(), QString(), QStringLiteral("&Да"), QStringLiteral("&Нет")}};
    EXPECT_EQ(service.Message(box), Answer::No);
    // The LF CR pair in the text is shown as one newline.
    EXPECT_EQ(shownText, QStringLiteral("Сохранить?\nДа или нет"));
    EXPECT_EQ(shownYes, QStringLiteral("&Да"));
}

// The desktop's opener is run and its exit status heeded: one that finds no application for the file
// fails (its words go to standard error only, so the caller shows a box), one that cannot be run fails,
// and one still running when the wait ends (a viewer run in its place) counts as opened.
TEST(QtDialogs, ShellOpenTellsWhetherTheOpenerOpenedTheFile) {
    EnsureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString seen = dir.filePath("seen.txt");
    // Writes a shell script that records its first argument in seen.txt and then runs body, and
    // makes it executable by its owner.
    const auto opener = [&](const char *name, const QString &body) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\necho \"$1\" > '" + seen + "'\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return f.fileName();
    };
    struct Case {
        QString program;
        int waitMs;
        bool opened;
    };
    // The cases work as follows. Exit 0 means opened. Exit 3 with a message on stderr means not
    // opened, as does death by signal. A script still sleeping when the 500 ms wait ends counts as
    // opened. A program that does not exist cannot start, so it is not opened.
    const Case cases[] = {
        {opener("opens", "exit 0"), 30000, true},
        {opener("noviewer", "echo 'no method available for opening' >&2; exit 3"), 30000, false},
        {opener("killed", "kill -9 $$"), 30000, false},
        {opener("viewer", "sleep 3"), 500, true},
        {dir.filePath("missing"), 30000, false},
    };
    const QString current = QDir::currentPath();
    // The temporary folder becomes the working directory, so the relative name given to ShellOpen
    // must reach the opener as that folder's full path.
    QDir::setCurrent(dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // The record is removed so a previous case's file is not read. A missing opener leaves no
        // file, and the check is then skipped.
        QFile::remove(seen);
        QtDialogs service(c.program, c.waitMs);
        EXPECT_EQ(service.ShellOpen(QStringLiteral("Справка.pdf")), c.opened);
        QFile got(seen);
        if (got.open(QIODevice::ReadOnly)) // the file by its whole path
            EXPECT_EQ(QString::fromUtf8(got.readAll()).trimmed(), dir.filePath("Справка.pdf"));
    }
    QDir::setCurrent(current);
    // After the working directory is restored, a URL must reach the opener unchanged, not as a
    // path.
    QtDialogs web(opener("url", "exit 0"), 30000);
    EXPECT_TRUE(web.ShellOpen(QStringLiteral("https://example.org/guide")));
    QFile got(seen);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll().trimmed(), "https://example.org/guide");
}

// The open dialog speaks the program's language whatever the system's locale: the folder type and a
// file's type in the request's words, dates as the default locale writes them; it shows its columns
// whole and offers the request's filters in their order.
TEST(QtDialogs, FileDialogWritesTypesAndDatesInTheProgramsLanguage) {
    EnsureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Архив")));
    QFile base(dir.filePath("Магазин.mdb"));
    ASSERT_TRUE(base.open(QIODevice::WriteOnly));
    base.close();
    const QDateTime when(QDate(2026, 12, 14), QTime(10, 5));
    for (const QString &name : {QStringLiteral("Архив"), QStringLiteral("Магазин.mdb")}) {
        // Both entries get the same modification time, so the dates column has one known value.
        const struct utimbuf times { when.toSecsSinceEpoch(), when.toSecsSinceEpoch() };
        ASSERT_EQ(::utime(QFile::encodeName(dir.filePath(name)).constData(), &times), 0);
    }
    const QLocale saved;
    // The default locale is changed so the dates follow it; the previous default is restored once
    // OpenFile returns.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QStringList types, dates, filters;
    int spare = -1;
    bool seen = false;
    // Polls every 20 ms until the dialog's tree view lists both entries. It then collects the type
    // and date columns (2 and 3), the name filters, and the width left after the visible columns,
    // and rejects the dialog.
    std::function<void()> look = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *tree = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
        const QAbstractItemModel *model = tree ? tree->model() : nullptr;
        const QModelIndex root = tree ? tree->rootIndex() : QModelIndex();
        if (!model || model->rowCount(root) < 2) {
            QTimer::singleShot(20, look);
            return;
        }
        for (int row = 0; row < model->rowCount(root); ++row) {
            types << model->index(row, 2, root).data().toString();
            dates << model->index(row, 3, root).data().toString();
        }
        filters = dialog->nameFilters();
        int used = 0;
        for (int c = 0; c < tree->header()->count(); ++c)
            used += tree->header()->isSectionHidden(c) ? 0 : tree->header()->sectionSize(c);
        // A negative value means the visible columns are wider than the viewport.
        spare = tree->viewport()->width() - used;
        seen = true;
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    QtDialogs service;
    FileRequest request;
    request.folder = dir.path();
    request.filter = QStringLiteral("Базы данных|*.mdb|Все файлы|*");
    request.folderType = QStringLiteral("Папка");
    // %1 is filled with the file's suffix, so Магазин.mdb shows as "Файл mdb".
    request.fileType = QStringLiteral("Файл %1");
    // The rejected dialog returns an empty name.
    EXPECT_EQ(service.OpenFile(request), QString());
    QLocale::setDefault(saved);
    ASSERT_TRUE(seen);
    types.sort(); // the dialog may not have sorted its rows yet when they are first there
    EXPECT_EQ(types, (QStringList{"Папка", "Файл mdb"}));
    EXPECT_EQ(dates, (QStringList{"14.12.2026 10:05", "14.12.2026 10:05"}));
    EXPECT_EQ(filters, (QStringList{"Базы данных (*.mdb)", "Все файлы (*)"}));
    EXPECT_GE(spare, 0) << "the columns are wider than the dialog";
}
