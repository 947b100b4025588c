/*
 * Exercises the translation layer: the text file parser and writer, the Dispatcher that holds
 * built-in and per-language texts per component, the Translator that binds widget captions and
 * message boxes, and the editor's table. Texts enter through RegisterBuiltIn, SetText or
 * LoadFromFile, come out through Text, and reach disk through SaveToFile or SaveComponentToFile.
 * Languages are numbered from 1, and language 1 is the fall-back when the active one has no text.
 * Switching languages emits LanguageChanged and recaptions bound widgets.
 */
#include "lang/dispatcher.h"
#include "lang/langfile.h"
#include "qtapp.h"
#include "dialogs/scripteddialogs.h"
#include "lang/translationeditor.h"
#include "lang/translationtable.h"
#include "lang/translator.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lang;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so the checks below compare
// the bytes as written.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper, so on a failed open nothing is
// written and the calling test carries on to its own checks.
void WriteAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Texts that a line-based format with a delimiter could damage.
TEST(LangFile, AwkwardTextsSurviveTheRoundTripByteForByte) {
    // Each text aims at one hazard: line breaks in either order, equals signs, the language
    // delimiter and fragments of it, edge blanks, backslashes that look like escapes, section and
    // comment marks, control characters and characters beyond the basic plane.
    const QStringList awkward = {
        QStringLiteral("Вопрос?\n\rВторая строка\n\r\n\rКонец"), // LF CR pairs of the messages
        QStringLiteral("a = b == c"),
        QStringLiteral("разделитель ~!@# внутри и ~ одна тильда ~!@"),
        QStringLiteral(" 23:59:59 "), // blanks at both ends
        QStringLiteral("back\\slash \\n not a break\\"),
        QStringLiteral("[section] ; comment ! mark"),
        QStringLiteral("tab\tand\x01control"),
        QStringLiteral("\r\n"),
        QStringLiteral("🙂 многобайтный"),
    };
    QTemporaryDir dir;
    Dispatcher d;
    for (int i = 0; i < awkward.size(); ++i) {
        // Built-in texts are written as language 1: the loaded Dispatcher has no built-ins, yet it
        // still returns them for language 1 below.
        d.RegisterBuiltIn(QStringLiteral("TForm[=]"), QStringLiteral("IDS_%1").arg(i), awkward[i]);
        // The identifier holds '=', ';' and '!', so identifiers have to survive the format as well
        // as texts; this entry has a language-2 text only.
        d.SetText(QStringLiteral("TForm[=]"), QStringLiteral("id=%1;!").arg(i), 2, awkward[i]);
    }
    const QString path = dir.filePath(QStringLiteral("lang.sil"));
    ASSERT_TRUE(d.SaveToFile(path));

    Dispatcher loaded;
    QString error;
    ASSERT_TRUE(loaded.LoadFromFile(path, &error)) << error.toStdString();
    // Succeeds only because the file recorded two languages; a number beyond the loaded ones is
    // refused.
    ASSERT_TRUE(loaded.SetActiveLanguage(2));
    for (int i = 0; i < awkward.size(); ++i) {
        EXPECT_EQ(loaded.Text(QStringLiteral("TForm[=]"), QStringLiteral("IDS_%1").arg(i), 1), awkward[i])
            << i;
        EXPECT_EQ(loaded.Text(QStringLiteral("TForm[=]"), QStringLiteral("id=%1;!").arg(i)), awkward[i]) << i;
    }
    // Saving what was loaded gives the same bytes.
    const QString again = dir.filePath(QStringLiteral("again.sil"));
    ASSERT_TRUE(loaded.SaveToFile(again));
    EXPECT_EQ(ReadAll(path), ReadAll(again));
    // Every entry stays on one line and the delimiter only separates languages.
    for (const QByteArray &line : ReadAll(path).split('\n')) {
        if (line.startsWith("IDS_")) {
            // Each IDS_ line carries exactly one delimiter, even though those entries have no
            // language-2 text and one of their texts contains the delimiter itself, so that
            // occurrence has to be written escaped.
            EXPECT_EQ(line.count("~!@#"), 1) << line.constData();
        }
    }
}

// Accepts CR LF endings, comments, blank lines and entries with fewer texts than languages; each
// malformed input must fail with an error whose text contains the listed fragment.
TEST(LangFile, ReadsHandWrittenFileWithCrLfAndRejectsBadOnes) {
    LangFileData data;
    QString error;
    // The CR of each line end must be dropped, or the last text of IDS_24 would read Log plus a CR
    // and the equality below would fail.
    ASSERT_TRUE(ParseLangFile("\xEF\xBB\xBF; comment\r\n!Languages=Русский~!@#English\r\n\r\n[TLogForm]\r\n"
                              "IDS_24=Журнал~!@#Log\r\nIDS_5=Таблица пуста!\r\n",
                              &data, &error))
        << error.toStdString();
    EXPECT_EQ(data.languages, (QStringList{QStringLiteral("Русский"), QStringLiteral("English")}));
    EXPECT_EQ(data.components[QStringLiteral("TLogForm")][QStringLiteral("IDS_24")],
              (QStringList{QStringLiteral("Журнал"), QStringLiteral("Log")}));
    // A line without the delimiter yields one text, not one text and an empty second.
    EXPECT_EQ(data.components[QStringLiteral("TLogForm")][QStringLiteral("IDS_5")].size(), 1);

    struct Bad {
        const char *text;
        const char *why;
    } bad[] = {
        {"IDS_1=x\n", "outside of a component"},
        {"[T]\nIDS_1=a\\qb\n", "unknown escape"},
        {"[T]\nIDS_1=a\\x4\n", "bad \\x"},
        {"[T]\nno delimiter line\n", "identifier=texts"},
        {"[T\n", "component line"},
        {"[T]\nIDS=\xC3\x28\n", "not UTF-8"},
    };
    for (const Bad &b : bad) {
        EXPECT_FALSE(ParseLangFile(b.text, &data, &error)) << b.text;
        EXPECT_NE(error.indexOf(QString::fromUtf8(b.why)), -1) << error.toStdString();
    }
}

TEST(Dispatcher, FallsBackToBuiltInAndNotifiesOnLanguageChange) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.sil"));
    // IDS_24 has an empty language-1 text, IDS_99 exists only in the file, and IDS_7 gets a
    // competing built-in later.
    WriteAll(path, "!Languages=Русский~!@#English\n[TLogForm]\nIDS_24=~!@#Log\nIDS_99=Только файл\n"
                   "IDS_7=Исправлено в файле\n");

    Dispatcher d;
    d.RegisterBuiltIn(QStringLiteral("TLogForm"), QStringLiteral("IDS_24"), QStringLiteral("Журнал"));
    d.RegisterBuiltIn(QStringLiteral("TLogForm"), QStringLiteral("IDS_5"), QStringLiteral("Таблица пуста!"));
    QSignalSpy changed(&d, &Dispatcher::LanguageChanged);
    ASSERT_TRUE(d.LoadFromFile(path));
    // Only two languages are loaded, so 3 is refused and emits nothing; the spy count of 1 below
    // covers that.
    EXPECT_FALSE(d.SetActiveLanguage(3));
    ASSERT_TRUE(d.SetActiveLanguage(2));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst().at(0).toInt(), 2);

    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_24")), QStringLiteral("Log"));
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_5")), QStringLiteral("Таблица пуста!"));
    // With no built-in, the fall-back reaches the file's language-1 text.
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_99")), QStringLiteral("Только файл"));
    // The fall-back is language 1 as loaded: the file's text wins over the one built in.
    d.RegisterBuiltIn(QStringLiteral("TLogForm"), QStringLiteral("IDS_7"), QStringLiteral("Встроенный"));
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_7")),
              QStringLiteral("Исправлено в файле"));
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_404")), QString());
    d.SetActiveLanguage(1);
    // The empty language-1 text in the file does not hide the built-in one.
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_24")), QStringLiteral("Журнал"));

    // A file that cannot be read changes nothing.
    d.SetActiveLanguage(2);
    WriteAll(path, "[T]\nbad\\q=\n");
    QString error;
    EXPECT_FALSE(d.LoadFromFile(path, &error));
    EXPECT_FALSE(d.LoadFromFile(dir.filePath(QStringLiteral("missing.sil")), &error));
    // Both failed loads left the texts and the active language 2 of the earlier load in place.
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_24")), QStringLiteral("Log"));
}

TEST(Dispatcher, SavingOneComponentKeepsTheOthersOfTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.sil"));
    WriteAll(path, "!Languages=Русский~!@#English\n[TVer2]\nIDS_1=Импорт~!@#Import\n");
    Dispatcher d;
    d.RegisterBuiltIn(QStringLiteral("TTransForm"), QStringLiteral("IDS_6"),
                      QStringLiteral("Перевод выбран!"));
    // TTransForm exists only in memory, so saving has to merge it into the file without dropping
    // TVer2.
    d.SetText(QStringLiteral("TTransForm"), QStringLiteral("IDS_6"), 2, QStringLiteral("Chosen!"));
    ASSERT_TRUE(d.SaveComponentToFile(QStringLiteral("TTransForm"), path));
    Dispatcher check;
    ASSERT_TRUE(check.LoadFromFile(path));
    check.SetActiveLanguage(2);
    EXPECT_EQ(check.Text(QStringLiteral("TVer2"), QStringLiteral("IDS_1")), QStringLiteral("Import"));
    EXPECT_EQ(check.Text(QStringLiteral("TTransForm"), QStringLiteral("IDS_6")), QStringLiteral("Chosen!"));
    EXPECT_EQ(check.Text(QStringLiteral("TTransForm"), QStringLiteral("IDS_6"), 1),
              QStringLiteral("Перевод выбран!"));

    // A damaged file is not overwritten.
    WriteAll(path, "[T]\nx=\\q\n");
    // The existing file is parsed before it is rewritten; when parsing fails the save returns
    // false and the bytes stay as they were.
    EXPECT_FALSE(d.SaveComponentToFile(QStringLiteral("TTransForm"), path));
    EXPECT_EQ(ReadAll(path), QByteArray("[T]\nx=\\q\n"));
}

TEST(Translator, BindsWidgetCaptionsAndTranslatesBoxes) {
    EnsureApp();
    Dispatcher d;
    QWidget window;
    window.setObjectName(QStringLiteral("TLogForm"));
    window.setWindowTitle(QStringLiteral("Журнал"));
    auto *group = new QGroupBox(QStringLiteral("Фильтр"), &window);
    group->setObjectName(QStringLiteral("gbFilter"));
    auto *button = new QPushButton(QStringLiteral("Выход"), group);
    button->setObjectName(QStringLiteral("btnExit"));
    auto *label = new QLabel(QStringLiteral("Период:"), group);
    label->setObjectName(QStringLiteral("labPeriod"));
    auto *unnamed = new QLabel(QStringLiteral("без имени"), &window);
    auto *value = new QLabel(QStringLiteral("/old/lang.sil"), &window);
    value->setObjectName(QStringLiteral("labTransFile"));
    // noTranslate keeps this label out of binding: its caption is neither registered as built-in
    // nor replaced on a language change, as the checks below show.
    value->setProperty("noTranslate", true);

    Translator t(QStringLiteral("TLogForm"), d);
    t.Add({{"IDS_5", "Таблица пуста!"}});
    // Bind registers the caption of each named widget, the window itself included, as a built-in
    // keyed objectName.Caption, which is why the window title uses TLogForm.Caption.
    t.Bind(&window);
    EXPECT_EQ(d.BuiltIn(QStringLiteral("TLogForm"), QStringLiteral("btnExit.Caption")),
              QStringLiteral("Выход"));

    d.SetText(QStringLiteral("TLogForm"), QStringLiteral("btnExit.Caption"), 2, QStringLiteral("Exit"));
    d.SetText(QStringLiteral("TLogForm"), QStringLiteral("TLogForm.Caption"), 2, QStringLiteral("Log"));
    d.SetText(QStringLiteral("TLogForm"), QStringLiteral("Box.Error"), 2, QStringLiteral("Error"));
    // Changed after Bind captured the old caption; the language change must leave it as set here.
    value->setText(QStringLiteral("/new/lang.sil"));
    d.SetActiveLanguage(2);
    EXPECT_EQ(value->text(), QStringLiteral("/new/lang.sil")); // a run-time value stays
    EXPECT_FALSE(d.HasBuiltIn(QStringLiteral("TLogForm"), QStringLiteral("labTransFile.Caption")));
    EXPECT_EQ(button->text(), QStringLiteral("Exit"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Log"));
    EXPECT_EQ(group->title(), QStringLiteral("Фильтр")); // no translation: built-in
    EXPECT_EQ(label->text(), QStringLiteral("Период:"));
    EXPECT_EQ(unnamed->text(), QStringLiteral("без имени"));

    dialogs::ScriptedDialogs script;
    // For its lifetime the installer routes message boxes to script, which records each box and
    // answers with the queued replies, one Ok per box.
    dialogs::Dialogs::Installer use(script);
    script.Reply(dialogs::Answer::Ok).Reply(dialogs::Answer::Ok);
    // Shown in language 2: the caption comes from Box.Error, while IDS_5 has no language-2 text
    // and falls back to its built-in.
    t.Error(t(QStringLiteral("IDS_5")));
    d.SetActiveLanguage(1);
    EXPECT_EQ(button->text(), QStringLiteral("Выход"));
    t.Error(t(QStringLiteral("IDS_5")));
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(script.Boxes()[0].text, QStringLiteral("Таблица пуста!"));
    EXPECT_EQ(script.Boxes()[1].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(script.Boxes()[1].buttonTexts.ok, QStringLiteral("ОК"));
}

TEST(Translator, EditorEditsCommitOnConfirmAndSaveToTheStorageFile) {
    EnsureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.sil"));
    WriteAll(path, "!Languages=Русский~!@#English\n[TLoadForm]\nIDS_0=COM порт не выбран!~!@#No port!\n");
    Dispatcher d;
    ASSERT_TRUE(d.LoadFromFile(path));
    Translator t(QStringLiteral("TControlFrame"), d);
    t.Add({{"IDS_0", "Таблица пуста!"}});
    // SetStorageFile names the file that a confirmed Edit saves to.
    t.SetStorageFile(path);

    // Cancelled: nothing changes.
    auto previous = SetEditorRunner([](TranslationTable &table, QWidget *) {
        // The runner gets the table that Edit builds; returning false counts as cancelled, so this
        // edit must not reach the dispatcher.
        EXPECT_TRUE(table.SetText(QStringLiteral("IDS_0"), 2, QStringLiteral("dropped")));
        return false;
    });
    EXPECT_FALSE(t.Edit());
    // StoredText gives empty although IDS_0 has a built-in, so it reads only set texts and shows
    // nothing was committed.
    EXPECT_EQ(d.StoredText(QStringLiteral("TControlFrame"), QStringLiteral("IDS_0"), 2), QString());

    // Confirmed: the edits take effect and the storage file gets them, its other components kept.
    SetEditorRunner([](TranslationTable &table, QWidget *) {
        // Column n holds language n; column 1 shows the built-in text given to Add.
        EXPECT_EQ(table.data(table.index(table.RowOf(QStringLiteral("IDS_0")), 1)).toString(),
                  QStringLiteral("Таблица пуста!"));
        EXPECT_FALSE(table.SetText(QStringLiteral("IDS_404"), 2, QStringLiteral("x")));
        table.SetText(QStringLiteral("IDS_0"), 2, QStringLiteral("Table is empty!\n\r(line 2)"));
        return true;
    });
    QString error;
    EXPECT_TRUE(t.Edit(nullptr, &error)) << error.toStdString();
    SetEditorRunner(previous);
    d.SetActiveLanguage(2);
    EXPECT_EQ(t(QStringLiteral("IDS_0")), QStringLiteral("Table is empty!\n\r(line 2)"));
    Dispatcher check;
    ASSERT_TRUE(check.LoadFromFile(path));
    check.SetActiveLanguage(2);
    EXPECT_EQ(check.Text(QStringLiteral("TControlFrame"), QStringLiteral("IDS_0")),
              QStringLiteral("Table is empty!\n\r(line 2)"));
    EXPECT_EQ(check.Text(QStringLiteral("TLoadForm"), QStringLiteral("IDS_0")), QStringLiteral("No port!"));

    // The dialog itself builds over the table.
    TranslationTable table(d, QStringLiteral("TControlFrame"));
    TranslationEditor editor(table);
    editor.show();
    EXPECT_EQ(table.headerData(2, Qt::Horizontal).toString(), QStringLiteral("English"));
    EXPECT_GE(table.rowCount(), 1 + 15); // IDS_0 and the standard box texts
}
