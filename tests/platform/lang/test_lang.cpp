/*
 * Tests for the language layer: fixed-point number texts, the language file format, the Dispatcher
 * that stores texts per component, identifier and language, the Translator that binds a window's
 * widgets to those texts, and the TranslationEditor. Most tests follow the same order. They
 * register built-in texts, either directly or by Translator::Bind collecting a window's captions.
 * They then store translations with SetText or LoadFromFile, switch with SetActiveLanguage, and
 * check what the widgets or lookups show. Languages are numbered from 1, and language 1 is the one
 * that built-in texts fill.
 */
#include "dialogs/scripteddialogs.h"
#include "grid/gridview.h"
#include "lang/dispatcher.h"
#include "lang/langfile.h"
#include "lang/numbertext.h"
#include "lang/translationeditor.h"
#include "lang/translator.h"
#include "support/qtapp.h"
#include "support/qttempdir.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include <cmath>

using namespace lang;

namespace {

// Gives an empty array when the file cannot be opened, so comparing a missing file against
// expected bytes fails instead of throwing.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only returns from the helper, so the calling test goes on after a
// failed open.
void WriteAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Texts that a line-based format with a delimiter could damage.
// Numbers as the windows show them read back to the same number, in the desktop's decimal separator
// whichever language the program speaks (run on a Russian and on an English desktop), never with a
// group separator; a text a window could not have written (a group separator, more decimals than
// allowed, no digits) reads as nothing.
TEST(NumberText, WrittenNumbersReadBackAndOthersAreRefused) {
    // The loop below changes the process-wide default locale, so the one in force before is kept
    // and restored at the end.
    const QLocale before;
    // One row per supported desktop: what FixedText must write for 123450 units at 2 decimals, and
    // texts that ParseFixed must refuse at 2 decimals.
    const struct {
        QLocale::Language desktop;
        QString written; // 123450 with 2 decimals
        QStringList refused;
    } desktops[] = {
        {QLocale::Russian,
         "1234,50",
         {"1\u00a0234,50", "1 234,50", "1,234.50", "12,345", "", " ", ",5", "-", "1,2,3", "12a"}},
        {QLocale::English,
         "1234.50",
         {"1,234.50", "12,345", "12.345", "", ".5", "1.2.3", "9999999999999999999"}},
    };
    // The decimal separator comes from the system locale, not from the default locale that the
    // loop sets, so the row is chosen by the desktop's language.
    const QLocale desktop = QLocale::system();
    const auto l = std::find_if(std::begin(desktops), std::end(desktops),
                                [&](const auto &d) { return d.desktop == desktop.language(); });
    // On any other desktop there is no expected text to compare with, so the test stops here.
    ASSERT_NE(l, std::end(desktops)) << "run on a Russian or an English desktop, not "
                                     << desktop.name().toStdString();
    for (const QLocale &language :
         {QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        // Sets the program's language; every expectation below must hold for both languages on the
        // same desktop.
        QLocale::setDefault(language);
        SCOPED_TRACE(language.name().toStdString() + " on " + desktop.name().toStdString());
        // Units are the value times 10^decimals: 123450 at 2 decimals is 1234.50, written with the
        // desktop's separator.
        EXPECT_EQ(lang::FixedText(int64_t(123450), 2), l->written);
        for (int decimals = 0; decimals <= 3; ++decimals)
            for (int64_t units : {int64_t(0), int64_t(1), int64_t(99999), int64_t(123450), int64_t(1599999),
                                  int64_t(-5), int64_t(999999999999)}) {
                const QString text = lang::FixedText(units, decimals);
                // Even 999999999999 must be written without any group separator.
                EXPECT_FALSE(text.contains(desktop.groupSeparator())) << text.toStdString();
                // The written text parses back to exactly the same units at the same decimals.
                EXPECT_EQ(lang::ParseFixed(text, decimals), units) << text.toStdString();
                // The double overload must round to the same text as the integer one, e.g.
                // 15999.99 as a double must not come out as 15999.98.
                EXPECT_EQ(lang::FixedText(double(units) / std::pow(10.0, decimals), decimals), text);
            }
        // Every text in the desktop's refused list gives nullopt, not zero.
        for (const QString &text : l->refused)
            EXPECT_EQ(lang::ParseFixed(text, 2), std::nullopt) << text.toStdString();
        // Typed by hand: fewer decimals, a point or a comma on either desktop, blanks around.
        EXPECT_EQ(lang::ParseFixed(" 12.3 ", 2), 1230);
        // A comma and a point are both accepted as the separator, whichever desktop is in use.
        EXPECT_EQ(lang::ParseFixed("1234,50", 2), 123450);
        EXPECT_EQ(lang::ParseFixed("1234.50", 2), 123450);
        // Fewer decimals than allowed are padded: "7" at 3 decimals means 7.000, i.e. 7000 units.
        EXPECT_EQ(lang::ParseFixed("7", 3), 7000);
        // One decimal where none is allowed is refused rather than rounded.
        EXPECT_EQ(lang::ParseFixed("7.5", 0), std::nullopt);
        // Character 4 of the written text is the desktop's decimal separator, so 1 unit at 3
        // decimals must read 0,001 or 0.001.
        EXPECT_EQ(lang::FixedText(int64_t(1), 3), QString("0") + l->written[4] + "001");
    }
    QLocale::setDefault(before);
}

// Texts saved by a Dispatcher must load back unchanged, and saving the loaded data again must give
// the same bytes.
TEST(LangFile, AwkwardTextsSurviveTheRoundTripByteForByte) {
    // Each text hits a different hazard for a line-based file: line breaks, '=', the language
    // delimiter itself, edge blanks, backslashes, section and comment markers, control characters
    // and a character outside the basic plane.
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
    testsupport::QtTempDir dir;
    Dispatcher d;
    // The component name itself holds brackets and '='. The IDS_ ids get only a built-in text,
    // while the "id=…;!" ids get only a language-2 text.
    for (int i = 0; i < awkward.size(); ++i) {
        d.RegisterBuiltIn(QStringLiteral("TForm[=]"), QStringLiteral("IDS_%1").arg(i), awkward[i]);
        d.SetText(QStringLiteral("TForm[=]"), QStringLiteral("id=%1;!").arg(i), 2, awkward[i]);
    }
    const QString path = dir.filePath(QStringLiteral("lang.sil"));
    // SaveToFile writes built-in texts as language 1 next to the translations.
    ASSERT_TRUE(d.SaveToFile(path));

    Dispatcher loaded;
    QString error;
    ASSERT_TRUE(loaded.LoadFromFile(path, &error)) << error.toStdString();
    // Language 2 can only be chosen if the saved file declared two languages.
    ASSERT_TRUE(loaded.SetActiveLanguage(2));
    for (int i = 0; i < awkward.size(); ++i) {
        // The explicit language argument reads language 1, which holds the built-in texts written
        // to the file.
        EXPECT_EQ(loaded.Text(QStringLiteral("TForm[=]"), QStringLiteral("IDS_%1").arg(i), 1), awkward[i])
            << i;
        // Without a language argument, Text uses the active language, here 2.
        EXPECT_EQ(loaded.Text(QStringLiteral("TForm[=]"), QStringLiteral("id=%1;!").arg(i)), awkward[i]) << i;
    }
    // Saving what was loaded gives the same bytes.
    const QString again = dir.filePath(QStringLiteral("again.sil"));
    ASSERT_TRUE(loaded.SaveToFile(again));
    EXPECT_EQ(ReadAll(path), ReadAll(again));
    // Every entry stays on one line and the delimiter only separates languages.
    for (const QByteArray &line : ReadAll(path).split('\n')) {
        // With two languages every IDS_ line holds exactly one delimiter, so the delimiter inside
        // the third text must be written in an escaped form.
        if (line.startsWith("IDS_")) {
            EXPECT_EQ(line.count("~!@#"), 1) << line.constData();
        }
    }
}

// Parses a hand-made file with a UTF-8 byte order mark, a comment, CR LF line ends and a blank
// line, then checks that malformed input is refused with a reason.
TEST(LangFile, ReadsHandWrittenFileWithCrLfAndRejectsBadOnes) {
    LangFileData data;
    QString error;
    ASSERT_TRUE(ParseLangFile("\xEF\xBB\xBF; comment\r\n!Languages=Русский~!@#English\r\n\r\n[TLogForm]\r\n"
                              "IDS_24=Журнал~!@#Log\r\nIDS_5=Таблица пуста!\r\n",
                              &data, &error))
        << error.toStdString();
    EXPECT_EQ(data.languages, (QStringList{QStringLiteral("Русский"), QStringLiteral("English")}));
    EXPECT_EQ(data.components[QStringLiteral("TLogForm")][QStringLiteral("IDS_24")],
              (QStringList{QStringLiteral("Журнал"), QStringLiteral("Log")}));
    // An entry without a delimiter yields one text, not a list padded to the number of languages.
    EXPECT_EQ(data.components[QStringLiteral("TLogForm")][QStringLiteral("IDS_5")].size(), 1);

    // Each malformed input comes with a fragment that the error message must contain.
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
    // data and error are reused for every case. The error text must name the reason, not just
    // report failure.
    for (const Bad &b : bad) {
        EXPECT_FALSE(ParseLangFile(b.text, &data, &error)) << b.text;
        EXPECT_NE(error.indexOf(QString::fromUtf8(b.why)), -1) << error.toStdString();
    }
}

// Checks lookup order, the LanguageChanged signal, and that a failed load leaves the loaded texts
// in place.
TEST(Dispatcher, FallsBackToBuiltInAndNotifiesOnLanguageChange) {
    testsupport::QtTempDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.sil"));
    // IDS_24 is empty in language 1 and "Log" in language 2, IDS_99 exists only in the file, and
    // IDS_7 has a language-1 text in the file.
    WriteAll(path, "!Languages=Русский~!@#English\n[TLogForm]\nIDS_24=~!@#Log\nIDS_99=Только файл\n"
                   "IDS_7=Исправлено в файле\n");

    Dispatcher d;
    d.RegisterBuiltIn(QStringLiteral("TLogForm"), QStringLiteral("IDS_24"), QStringLiteral("Журнал"));
    d.RegisterBuiltIn(QStringLiteral("TLogForm"), QStringLiteral("IDS_5"), QStringLiteral("Таблица пуста!"));
    // Counts LanguageChanged emissions from here on.
    QSignalSpy changed(&d, &Dispatcher::LanguageChanged);
    ASSERT_TRUE(d.LoadFromFile(path));
    // The file declares two languages, so 3 is refused; the count of 1 below shows no signal was
    // sent for it.
    EXPECT_FALSE(d.SetActiveLanguage(3));
    ASSERT_TRUE(d.SetActiveLanguage(2));
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the number of the new language.
    EXPECT_EQ(changed.takeFirst().at(0).toInt(), 2);

    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_24")), QStringLiteral("Log"));
    // IDS_5 is not in the file at all, so the built-in text is shown.
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_5")), QStringLiteral("Таблица пуста!"));
    // IDS_99 has no language-2 text, so language 1 from the file is used.
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_99")), QStringLiteral("Только файл"));
    // The fall-back is language 1 as loaded: the file's text wins over the one built in.
    d.RegisterBuiltIn(QStringLiteral("TLogForm"), QStringLiteral("IDS_7"), QStringLiteral("Встроенный"));
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_7")),
              QStringLiteral("Исправлено в файле"));
    // An id known neither to the file nor to the built-ins gives an empty string.
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_404")), QString());
    d.SetActiveLanguage(1);
    // The file's language-1 text for IDS_24 is empty, so the built-in text shows through.
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_24")), QStringLiteral("Журнал"));

    // A file that cannot be read changes nothing.
    d.SetActiveLanguage(2);
    // "\q" is an unknown escape, so parsing this file fails.
    WriteAll(path, "[T]\nbad\\q=\n");
    QString error;
    EXPECT_FALSE(d.LoadFromFile(path, &error));
    EXPECT_FALSE(d.LoadFromFile(dir.filePath(QStringLiteral("missing.sil")), &error));
    // Nor does a file that is a link to an endless device: refused at once, the file named.
    const QString endless = dir.filePath(QStringLiteral("endless.sil"));
    // A symbolic link to /dev/zero, which would never reach end of file if it were read to the
    // end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), endless));
    EXPECT_FALSE(d.LoadFromFile(endless, &error));
    // The error message begins with the path of the refused file.
    EXPECT_TRUE(error.startsWith(endless)) << error.toStdString();
    // Still the language-2 text from the first load, so none of the three failed loads touched the
    // stored texts or the active language.
    EXPECT_EQ(d.Text(QStringLiteral("TLogForm"), QStringLiteral("IDS_24")), QStringLiteral("Log"));
}

// SaveComponentToFile merges one component into an existing file without dropping the file's other
// components.
TEST(Dispatcher, SavingOneComponentKeepsTheOthersOfTheFile) {
    testsupport::QtTempDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.sil"));
    WriteAll(path, "!Languages=Русский~!@#English\n[TVer2]\nIDS_1=Импорт~!@#Import\n");
    Dispatcher d;
    d.RegisterBuiltIn(QStringLiteral("TTransForm"), QStringLiteral("IDS_6"),
                      QStringLiteral("Перевод выбран!"));
    d.SetText(QStringLiteral("TTransForm"), QStringLiteral("IDS_6"), 2, QStringLiteral("Chosen!"));
    // TTransForm is not in the file yet; it is added with both its built-in and its language-2
    // text.
    ASSERT_TRUE(d.SaveComponentToFile(QStringLiteral("TTransForm"), path));
    Dispatcher check;
    ASSERT_TRUE(check.LoadFromFile(path));
    check.SetActiveLanguage(2);
    // The component already in the file keeps its translation.
    EXPECT_EQ(check.Text(QStringLiteral("TVer2"), QStringLiteral("IDS_1")), QStringLiteral("Import"));
    EXPECT_EQ(check.Text(QStringLiteral("TTransForm"), QStringLiteral("IDS_6")), QStringLiteral("Chosen!"));
    // The built-in text was written as language 1 of the saved component.
    EXPECT_EQ(check.Text(QStringLiteral("TTransForm"), QStringLiteral("IDS_6"), 1),
              QStringLiteral("Перевод выбран!"));

    // A damaged file is not overwritten.
    WriteAll(path, "[T]\nx=\\q\n");
    // The existing file cannot be parsed, so saving is refused rather than replacing it.
    EXPECT_FALSE(d.SaveComponentToFile(QStringLiteral("TTransForm"), path));
    // The damaged file's bytes are left exactly as they were.
    EXPECT_EQ(ReadAll(path), QByteArray("[T]\nx=\\q\n"));
}

// The Translator collects captions of named widgets as built-in texts, re-applies them on a
// language change, and translates message box captions and buttons.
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
    // noTranslate marks a label whose text is set at run time; the Translator must neither
    // register nor overwrite it.
    value->setProperty("noTranslate", true);

    // Texts looked up by this Translator belong to component TLogForm in d.
    Translator t(QStringLiteral("TLogForm"), d);
    // Add registers built-in texts for ids that no widget carries.
    t.Add({{"IDS_5", "Таблица пуста!"}});
    // Bind registers each named widget's caption under "objectName.Caption", the window's own
    // title included, as the checks below show.
    t.Bind(&window);
    EXPECT_EQ(d.BuiltIn(QStringLiteral("TLogForm"), QStringLiteral("btnExit.Caption")),
              QStringLiteral("Выход"));

    // These translations are stored after Bind, so they reach the widgets only through the
    // language change below.
    d.SetText(QStringLiteral("TLogForm"), QStringLiteral("btnExit.Caption"), 2, QStringLiteral("Exit"));
    d.SetText(QStringLiteral("TLogForm"), QStringLiteral("TLogForm.Caption"), 2, QStringLiteral("Log"));
    // Box.Error holds the caption that message boxes of kind Error get.
    d.SetText(QStringLiteral("TLogForm"), QStringLiteral("Box.Error"), 2, QStringLiteral("Error"));
    // The run-time value changes after Bind, and the language change must not put the old text
    // back.
    value->setText(QStringLiteral("/new/lang.sil"));
    d.SetActiveLanguage(2);
    EXPECT_EQ(value->text(), QStringLiteral("/new/lang.sil")); // a run-time value stays
    EXPECT_FALSE(d.HasBuiltIn(QStringLiteral("TLogForm"), QStringLiteral("labTransFile.Caption")));
    EXPECT_EQ(button->text(), QStringLiteral("Exit"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Log"));
    // The group's title has no language-2 text, so it shows the built-in one.
    EXPECT_EQ(group->title(), QStringLiteral("Фильтр")); // no translation: built-in
    EXPECT_EQ(label->text(), QStringLiteral("Период:"));
    // A widget without an object name has no id and is left as it was.
    EXPECT_EQ(unnamed->text(), QStringLiteral("без имени"));

    // While use is in scope, boxes go to the script, which answers Ok twice and records each box's
    // caption, text and button texts.
    dialogs::ScriptedDialogs script;
    dialogs::Dialogs::Installer use(script);
    script.Reply(dialogs::Answer::Ok).Reply(dialogs::Answer::Ok);
    // t(id) is the active-language text with the usual fall-back; Error shows it in an error box.
    t.Error(t(QStringLiteral("IDS_5")));
    d.SetActiveLanguage(1);
    EXPECT_EQ(button->text(), QStringLiteral("Выход"));
    t.Error(t(QStringLiteral("IDS_5")));
    ASSERT_EQ(script.Boxes().size(), 2u);
    // The first box came in language 2: its caption is translated, but IDS_5 has no translation
    // and falls back to language 1.
    EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(script.Boxes()[0].text, QStringLiteral("Таблица пуста!"));
    // The second box came in language 1, so caption and OK button show the built-in texts.
    EXPECT_EQ(script.Boxes()[1].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(script.Boxes()[1].buttonTexts.ok, QStringLiteral("ОК"));
}

// Fields and grids are named for screen readers by what the operator sees: a field by its label (the
// one whose buddy it is, the one before it in a layout, the unit after it, the one placed beside it),
// a grid by its group's title or else its window's caption; the names follow the language, and a name
// the window gave on purpose stays.
TEST(Translator, NamesFieldsByTheirLabelsAndGridsByTheirCaptions) {
    EnsureApp();
    Dispatcher d;
    QWidget window;
    window.setObjectName(QStringLiteral("TCardForm"));
    window.setWindowTitle(QStringLiteral("Карточка"));
    // Sets the accessible name equal to the object name. The Translator must replace such names,
    // but keep a name that differs from the object name, as teKept shows.
    auto named = [&](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(QString::fromLatin1(name)); // as a window naming by its internal name did
        return w;
    };
    auto *grid = new QGridLayout(&window);
    // The '&' mnemonic marker is dropped from the name, so the expected name is "Номер PLU:".
    auto *labPLU = new QLabel(QStringLiteral("Номер &PLU:"), &window);
    labPLU->setObjectName(QStringLiteral("labPLU"));
    auto *tePLU = named(new QLineEdit(&window), "tePLU");
    labPLU->setBuddy(tePLU);
    // The field stands left of its label in the grid, so only the buddy link can tie them.
    grid->addWidget(tePLU, 0, 0); // the buddy decides, wherever the label stands
    grid->addWidget(labPLU, 0, 1);
    auto *labSD = new QLabel(QStringLiteral("Порт:"), &window);
    labSD->setObjectName(QStringLiteral("labSD"));
    // An editable combo owns a line edit of its own, which must not be named as a separate field.
    auto *cbSD = named(new QComboBox(&window), "cbSD");
    cbSD->setEditable(true);
    grid->addWidget(labSD, 1, 0);
    grid->addWidget(cbSD, 1, 1);
    auto *labTime = new QLabel(QStringLiteral("Срок:"), &window);
    labTime->setObjectName(QStringLiteral("labTime"));
    // In this row, sedDay gets labTime's text from the grid column before the row, and sedHour
    // gets labHour after it. labDay, between the two, names neither.
    auto *row = new QHBoxLayout;
    auto *days = named(new QSpinBox(&window), "sedDay");
    auto *labDay = new QLabel(QStringLiteral("дн."), &window);
    labDay->setObjectName(QStringLiteral("labDay"));
    auto *hours = named(new QSpinBox(&window), "sedHour");
    auto *labHour = new QLabel(QStringLiteral("час."), &window);
    labHour->setObjectName(QStringLiteral("labHour"));
    row->addWidget(days);
    row->addWidget(labDay);
    row->addWidget(hours);
    row->addWidget(labHour);
    grid->addWidget(labTime, 2, 0);
    grid->addLayout(row, 2, 1);
    // An accessible name that differs from the object name counts as given on purpose and stays in
    // both languages.
    auto *kept = named(new QLineEdit(&window), "teKept");
    kept->setAccessibleName(QStringLiteral("Особое имя"));
    grid->addWidget(kept, 3, 1);
    auto *group = new QGroupBox(QStringLiteral("Весы"), &window);
    group->setObjectName(QStringLiteral("gbScales"));
    auto *grConfView = named(new QTableView(group), "grConfView");
    // A widget without a layout: labName sits left of teName at nearly the same height, so only
    // geometry links them.
    auto *placed = new QWidget(group);
    auto *labName = new QLabel(QStringLiteral("Имя:"), placed);
    labName->setObjectName(QStringLiteral("labName"));
    labName->setGeometry(10, 10, 40, 20);
    auto *teName = named(new QLineEdit(placed), "teName");
    teName->setGeometry(60, 8, 100, 24);
    grid->addWidget(group, 4, 0, 1, 2);
    // This grid has no group, so it takes the window caption.
    auto *grLog = named(new QTableView(&window), "grLog");
    grid->addWidget(grLog, 5, 0, 1, 2);

    Translator t(QStringLiteral("TCardForm"), d);
    // Bind sets the names from the built-in (Russian) texts at once.
    t.Bind(&window);
    const struct {
        QWidget *widget;
        const char *russian, *english;
    } cases[] = {
        {tePLU, "Номер PLU:", "PLU number:"},
        {cbSD, "Порт:", "Port:"},
        {days, "Срок:", "Shelf life:"},
        {hours, "час.", "h"},
        {teName, "Имя:", "Name:"},
        {grConfView, "Весы", "Scales"},
        {grLog, "Карточка", "Card"},
        {kept, "Особое имя", "Особое имя"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.widget->accessibleName(), QString::fromUtf8(c.russian))
            << c.widget->objectName().toStdString();
    // The combo's inner edit must not receive the label's name.
    EXPECT_NE(cbSD->lineEdit()->accessibleName(), QStringLiteral("Порт:"))
        << "the combo's own edit is no field";

    const QString component = QStringLiteral("TCardForm");
    // The English PLU caption moves the '&', and the expected name drops it. labDay gets no
    // translation, which matters to no field here.
    for (const auto &[id, text] : {std::pair{"labPLU.Caption", "PLU &number:"},
                                   {"labSD.Caption", "Port:"},
                                   {"labTime.Caption", "Shelf life:"},
                                   {"labHour.Caption", "h"},
                                   {"labName.Caption", "Name:"},
                                   {"gbScales.Caption", "Scales"},
                                   {"TCardForm.Caption", "Card"}})
        d.SetText(component, QString::fromLatin1(id), 2, QString::fromUtf8(text));
    // The language change renames every field and grid except teKept.
    d.SetActiveLanguage(2);
    for (const auto &c : cases)
        EXPECT_EQ(c.widget->accessibleName(), QString::fromUtf8(c.english))
            << c.widget->objectName().toStdString();
}

// Grid columns (captions the grid sets over its model's) and tab titles follow the language; numbered
// columns and grids that their window translates itself are left alone.
TEST(Translator, TranslatesGridColumnsAndTabTitles) {
    // Checks which grid column captions and tab titles get ids, and that they follow the language
    // while the model's own headers stay.
    EnsureApp();
    Dispatcher d;
    QWidget window;
    window.setObjectName(QStringLiteral("TLabelDetailForm"));
    auto *tabs = new QTabWidget(&window);
    tabs->setObjectName(QStringLiteral("pcDetail"));
    // The model's headers are NUM, TITLE and 1. The grid sets its own captions over columns 0 and
    // 1 only.
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("NUM"), QStringLiteral("TITLE"), QStringLiteral("1")});
    // No parent at first; addTab reparents the grid under the tab widget, and so under window.
    auto *grid = new grid::GridView;
    grid->setObjectName(QStringLiteral("grBar"));
    grid->SetModel(&model);
    grid->SetColumnCaption(0, QStringLiteral("№"));
    grid->SetColumnCaption(1, QStringLiteral("Наименование"));
    tabs->addTab(grid, QStringLiteral("Штрихкоды"));
    QStandardItemModel ownModel(0, 1);
    auto *own = new grid::GridView(&window);
    own->setObjectName(QStringLiteral("grPLU"));
    // The whole grid is marked as translated by its window, so none of its columns get an id.
    own->setProperty("noTranslate", true);
    own->SetModel(&ownModel);
    own->SetColumnCaption(0, QStringLiteral("Код"));

    Translator t(QStringLiteral("TLabelDetailForm"), d);
    t.Bind(&window);
    const QString c = QStringLiteral("TLabelDetailForm");
    // Ids use zero-based indices: "grBar.ColumnN.Caption" and "pcDetail.TabN.Caption".
    EXPECT_EQ(d.BuiltIn(c, QStringLiteral("grBar.Column1.Caption")), QStringLiteral("Наименование"));
    EXPECT_EQ(d.BuiltIn(c, QStringLiteral("pcDetail.Tab0.Caption")), QStringLiteral("Штрихкоды"));
    // Column 2 was given no caption by the grid, so it shows the model's "1" and gets no id.
    EXPECT_FALSE(d.HasBuiltIn(c, QStringLiteral("grBar.Column2.Caption")));
    EXPECT_FALSE(d.HasBuiltIn(c, QStringLiteral("grPLU.Column0.Caption")));

    d.SetText(c, QStringLiteral("grBar.Column0.Caption"), 2, QStringLiteral("No."));
    d.SetText(c, QStringLiteral("grBar.Column1.Caption"), 2, QStringLiteral("Name"));
    d.SetText(c, QStringLiteral("pcDetail.Tab0.Caption"), 2, QStringLiteral("Bar codes"));
    d.SetActiveLanguage(2);
    EXPECT_EQ(grid->ColumnCaption(0), QStringLiteral("No."));
    // The header that the table view's model reports shows the translated caption.
    EXPECT_EQ(grid->Table().model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(grid->ColumnCaption(2), QStringLiteral("1"));
    // ColumnField still gives the underlying model's header, which stays untouched by translation.
    EXPECT_EQ(grid->ColumnField(1), QStringLiteral("TITLE")); // the model's own header is kept
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Bar codes"));
    EXPECT_EQ(own->ColumnCaption(0), QStringLiteral("Код"));
    d.SetActiveLanguage(1);
    EXPECT_EQ(grid->ColumnCaption(1), QStringLiteral("Наименование"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Штрихкоды"));
    // The models are locals destroyed before window and its grids, so the grids let go of them
    // first.
    grid->SetModel(nullptr);
    own->SetModel(nullptr);
}

// The editor lists a component's texts with one column per language. Only the translation column
// can be edited, and ApplyEdits stores only changed cells.
TEST(TranslationEditor, ShowsBothLanguagesAndAppliesOnlyChangedTranslations) {
    EnsureApp();
    testsupport::QtTempDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.sil"));
    // IDS_1 is "Из файла" in language 1 and "From the file" in language 2 here.
    WriteAll(path, "!Languages=Русский~!@#English\n[TControlFrame]\nIDS_1=Из файла~!@#From the file\n");
    Dispatcher d;
    Translator t(QStringLiteral("TControlFrame"), d);
    // Built-in texts for the same component; IDS_1's built-in text is overridden by the file's.
    t.Add({{"IDS_0", "Таблица пуста!"}, {"IDS_1", "Встроенный"}});

    // A language file of one language: the editor has nowhere to put a translation.
    const QString single = dir.filePath(QStringLiteral("single.sil"));
    // A file declaring only one language.
    WriteAll(single, "!Languages=Русский\n[TControlFrame]\nIDS_1=Один\n");
    ASSERT_TRUE(d.LoadFromFile(single));
    ASSERT_EQ(d.LanguageCount(), 1);
    {
        TranslationEditor editor(t);
        ASSERT_GE(editor.grTexts->rowCount(), 2 + 15); // IDS_0, IDS_1 and the standard box texts
        // Column 2 is the translation column. With a single language, the edit cannot be applied
        // and no language is added.
        editor.grTexts->item(0, 2)->setText(QStringLiteral("lost"));
        EXPECT_FALSE(editor.ApplyEdits());
        EXPECT_EQ(d.LanguageCount(), 1);
    }

    // Loading the two-language file replaces the one-language data.
    ASSERT_TRUE(d.LoadFromFile(path));
    TranslationEditor editor(t);
    // The editor's own texts are translated like any window's; it names the component it edits.
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Редактор перевода"));
    EXPECT_EQ(editor.labComponent->text(), QStringLiteral("TControlFrame"));
    EXPECT_EQ(editor.btnOK->text(), QStringLiteral("ОК"));
    // Column 0 holds the id, column 1 language 1, and column 2 language 2.
    ASSERT_EQ(editor.grTexts->columnCount(), 3);
    EXPECT_EQ(editor.grTexts->horizontalHeaderItem(1)->text(), QStringLiteral("Русский"));
    EXPECT_EQ(editor.grTexts->horizontalHeaderItem(2)->text(), QStringLiteral("English"));
    // Gives the row whose column-0 cell equals id exactly, or -1 if it is missing or not unique.
    auto rowOf = [&](const char *id) {
        const auto found = editor.grTexts->findItems(QString::fromLatin1(id), Qt::MatchExactly);
        return found.size() == 1 && found[0]->column() == 0 ? found[0]->row() : -1;
    };
    const int empty = rowOf("IDS_0"), fromFile = rowOf("IDS_1");
    ASSERT_GE(empty, 0);
    ASSERT_GE(fromFile, 0);
    // Language 1 as loaded (the file's text wins over the built-in one); only the translation is editable.
    EXPECT_EQ(editor.grTexts->item(empty, 1)->text(), QStringLiteral("Таблица пуста!"));
    EXPECT_EQ(editor.grTexts->item(fromFile, 1)->text(), QStringLiteral("Из файла"));
    // A missing translation shows as an empty cell, not as the fall-back text.
    EXPECT_EQ(editor.grTexts->item(empty, 2)->text(), QString());
    EXPECT_EQ(editor.grTexts->item(fromFile, 2)->text(), QStringLiteral("From the file"));
    for (int column : {0, 1})
        EXPECT_FALSE(editor.grTexts->item(empty, column)->flags() & Qt::ItemIsEditable) << column;
    EXPECT_TRUE(editor.grTexts->item(empty, 2)->flags() & Qt::ItemIsEditable);

    // Nothing changed: nothing applied.
    QSignalSpy texts(&d, &Dispatcher::TextsChanged);
    EXPECT_FALSE(editor.ApplyEdits());
    EXPECT_EQ(texts.count(), 0);

    // A changed translation, line breaks included, takes effect; the others stay as they were.
    editor.grTexts->item(empty, 2)->setText(QStringLiteral("Table is empty!\n\r(line 2)"));
    EXPECT_TRUE(editor.ApplyEdits());
    // StoredText reads what is stored for exactly that language, with no fall-back.
    EXPECT_EQ(d.StoredText(QStringLiteral("TControlFrame"), QStringLiteral("IDS_0"), 2),
              QStringLiteral("Table is empty!\n\r(line 2)"));
    EXPECT_EQ(d.StoredText(QStringLiteral("TControlFrame"), QStringLiteral("IDS_1"), 2),
              QStringLiteral("From the file"));
    // Applying a translation leaves the language-1 text untouched.
    EXPECT_EQ(d.StoredText(QStringLiteral("TControlFrame"), QStringLiteral("IDS_1"), 1),
              QStringLiteral("Из файла"));
    d.SetActiveLanguage(2);
    // The Translator sees the applied text once language 2 is active.
    EXPECT_EQ(t(QStringLiteral("IDS_0")), QStringLiteral("Table is empty!\n\r(line 2)"));
    EXPECT_FALSE(editor.ApplyEdits()); // applied once
}
