// The program in another language than the built-in one: the English language folder the build
// makes, every window's texts through the translation layer, Qt's own texts and the dates of
// questions.
#include "support/programfolder.h"

#include "base/unitPictures.h"
#include "base/unitUtils.h"
#include "db/statement.h"
#include "engine/unitScaleFileTexts.h"
#include "exchange/frmLoadForm.h"
#include "exchange/frmLogForm.h"
#include "exchange/frmTotalForm.h"
#include "exchangedialog/frmConfForm.h"
#include "exchangedialog/frmUpLoadForm.h"
#include "exchangeshared/fraLogFrame.h"
#include "formats/frmBarForm.h"
#include "formats/frmLogoForm.h"
#include "formats/frmStdBarForm.h"
#include "formats/frmStdLogoForm.h"
#include "grid/gridview.h"
#include "importforms/frmImportForm.h"
#include "keyboards/frmKeyDetailCardForm.h"
#include "keyboards/frmKeyDetailForm.h"
#include "keyboards/frmKeyForm.h"
#include "labelforms/frmLabelDetailForm.h"
#include "labelforms/frmLabelRVForm.h"
#include "labelforms/frmLabelSRForm.h"
#include "labelforms/frmStdLabelForm.h"
#include "lang/qtlanguage.h"
#include "lang/translationeditor.h"
#include "plu/unitPluCard.h"
#include "plu/unitPluList.h"
#include "preview/fraPreviewFrame.h"
#include "preview/frmPreviewForm.h"
#include "products/frmPLUCardForm.h"
#include "products/frmPLUForm.h"
#include "settings/frmBaseForm.h"
#include "settings/frmSystemForm.h"
#include "sharededitors/frmStringForm.h"
#include "startup/fraControlFrame.h"
#include "startup/frmLangForm.h"
#include "startup/frmMainForm.h"
#include "startup/frmTransForm.h"
#include "support/tabwalk.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>

using dialogs::Answer;

namespace {

// Every window, frame and editor of the program as it is built today, by its component.
struct Window {
    const char *component;
    std::function<std::unique_ptr<QWidget>(TMainData &)> make;
};
const Window kWindows[] = {
    {"TMainForm", [](TMainData &) { return std::make_unique<TMainForm>(3000); }},
    {"TLangForm", [](TMainData &) { return std::make_unique<TLangForm>(); }},
    {"TTransForm", [](TMainData &) { return std::make_unique<TTransForm>(); }},
    {"TControlFrame", [](TMainData &) { return std::make_unique<TControlFrame>(); }},
    {"TLoadForm", [](TMainData &) { return std::make_unique<TLoadForm>(); }},
    {"TTotalForm", [](TMainData &) { return std::make_unique<TTotalForm>(); }},
    {"TLogForm", [](TMainData &) { return std::make_unique<TLogForm>(); }},
    {"TLogFrame", [](TMainData &) { return std::make_unique<TLogFrame>(); }},
    {"TStringForm", [](TMainData &) { return std::make_unique<TStringForm>(); }},
    {"TPreviewFrame", [](TMainData &) { return std::make_unique<TPreviewFrame>(); }},
    {"TPreviewForm", [](TMainData &) { return std::make_unique<TPreviewForm>(QImage()); }},
    {"TPLUForm", [](TMainData &) { return std::make_unique<TPLUForm>(); }},
    {"TPLUCardForm", [](TMainData &) { return std::make_unique<TPLUCardForm>(); }},
    {"TImportForm", [](TMainData &) { return std::make_unique<TImportForm>(); }},
    {"TDBFSettingForm", [](TMainData &) { return std::make_unique<TDBFSettingForm>(); }},
    {"TBaseForm", [](TMainData &) { return std::make_unique<TBaseForm>(); }},
    {"TSystemForm", [](TMainData &) { return std::make_unique<TSystemForm>(); }},
    {"TSysTextForm", [](TMainData &) { return std::make_unique<TSysTextForm>(); }},
    {"TBarForm", [](TMainData &) { return std::make_unique<TBarForm>(); }},
    {"TLogoForm", [](TMainData &) { return std::make_unique<TLogoForm>(); }},
    {"TStdBarForm", [](TMainData &) { return std::make_unique<TStdBarForm>(1); }},
    {"TStdLogoForm", [](TMainData &) { return std::make_unique<TStdLogoForm>(1); }},
    {"TStdLabelForm", [](TMainData &) { return std::make_unique<TStdLabelForm>(1); }},
    {"TLabelSRForm", [](TMainData &) { return std::make_unique<TLabelSRForm>(); }},
    {"TLabelRVForm", [](TMainData &) { return std::make_unique<TLabelRVForm>(); }},
    {"TLabelDetailForm", [](TMainData &) { return std::make_unique<TLabelDetailForm>(1, 1); }},
    {"TKeyForm", [](TMainData &) { return std::make_unique<TKeyForm>(); }},
    {"TKeyDetailForm", [](TMainData &) { return std::make_unique<TKeyDetailForm>(); }},
    {"TKeyDetailCardForm", [](TMainData &) { return std::make_unique<TKeyDetailCardForm>(); }},
    {"TConfForm", [](TMainData &) { return std::make_unique<TConfForm>(); }},
    {"TUpLoadForm", [](TMainData &) { return std::make_unique<TUpLoadForm>(); }},
    {"TTransEditor",
     [](TMainData &data) { return std::make_unique<lang::TranslationEditor>(data.siLangRT_MainData); }},
};

QString BuiltLanguageFile(const QString &code) {
    return QStringLiteral(TALEKO_TEST_DATA_DIR "/../LANGUAGE/") + code + QStringLiteral("/lang.sil");
}

// The texts a window shows, or names for screen readers, that are still written in Cyrillic, each named
// by its widget. The names of the languages ("Русский" in the translation editor's column) are no
// captions.
QStringList RussianLeft(QWidget *root) {
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    const QStringList languages = lang::Dispatcher::Instance().LanguageNames();
    QStringList left;
    auto check = [&](const QObject *object, const char *what, const QString &text) {
        if (text.contains(cyrillic) && !languages.contains(text))
            left << QStringLiteral("%1.%2: %3").arg(object->objectName(), QString::fromLatin1(what), text);
    };
    check(root, "title", root->windowTitle());
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->property("noTranslate").toBool())
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            check(b, "text", b->text());
        else if (auto *l = qobject_cast<QLabel *>(w))
            check(l, "text", l->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            check(g, "title", g->title());
        else if (auto *m = qobject_cast<QMenu *>(w))
            check(m, "title", m->title());
        else if (auto *t = qobject_cast<QTableWidget *>(w)) {
            for (int c = 0; c < t->columnCount(); ++c)
                if (t->horizontalHeaderItem(c))
                    check(t, "column", t->horizontalHeaderItem(c)->text());
        } else if (auto *g = qobject_cast<grid::GridView *>(w)) {
            for (int c = 0; c < g->Table().model()->columnCount(); ++c)
                check(g, "column", g->ColumnCaption(c));
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs, "tab", tabs->tabText(i));
        }
        check(w, "hint", w->toolTip());
        // What a screen reader says for it (a picture has no other text).
        check(w, "name", w->accessibleName());
    }
    for (QAction *a : root->findChildren<QAction *>()) {
        check(a, "text", a->text());
        check(a, "hint", a->toolTip());
    }
    return left;
}

class Language : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        ASSERT_TRUE(home.AddLanguage("ENG"));
        UserBase("Taleko.mdb");
    }
    void TearDown() override {
        lang::UseLanguage(kBuiltInLanguage);
        ProgramFolder::TearDown();
    }
};

TEST_F(Language, EnglishFileHasATextForEveryTextOfTheProgramAndNoOther) {
    // The windows register their texts when they are made; the data module's table is registered. Some
    // windows read their settings from the user database, as they do in the program.
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, false));
    for (const Window &w : kWindows)
        w.make(*data);
    const lang::LangFileData program = data->LangDispatcher.Snapshot();
    lang::LangFileData english;
    QString why;
    ASSERT_TRUE(lang::ReadLangFile(BuiltLanguageFile("ENG"), &english, &why)) << why.toStdString();
    ASSERT_EQ(english.languages, QStringList({"Русский", "English"}));
    QStringList missing, unknown;
    for (auto c = program.components.cbegin(); c != program.components.cend(); ++c)
        for (auto t = c.value().cbegin(); t != c.value().cend(); ++t)
            if (!t.value().value(0).isEmpty() &&
                english.components.value(c.key()).value(t.key()).value(1).isEmpty())
                missing << QStringLiteral("[%1] %2=%3").arg(c.key(), t.key(), t.value().value(0));
    for (auto c = english.components.cbegin(); c != english.components.cend(); ++c)
        for (auto t = c.value().cbegin(); t != c.value().cend(); ++t)
            if (!program.components.value(c.key()).contains(t.key()))
                unknown << QStringLiteral("[%1] %2").arg(c.key(), t.key());
    EXPECT_TRUE(missing.isEmpty()) << "without an English text:\n" << missing.join('\n').toStdString();
    EXPECT_TRUE(unknown.isEmpty()) << "English texts no window has:\n" << unknown.join('\n').toStdString();
    // Every window of the table has its component, so none of them was left out of the check.
    for (const Window &w : kWindows)
        EXPECT_TRUE(english.components.contains(w.component)) << w.component;
    EXPECT_TRUE(english.components.contains("TVer2")); // the old-database import's messages
}

TEST_F(Language, EnglishReferenceBaseHoldsTheSameRowsInEnglish) {
    db::Connection russian, english;
    ASSERT_TRUE(russian.Open(Path("DATA/Data.mdb").toStdString(), testsupport::kPassword).ok());
    ASSERT_TRUE(english.Open(Path("LANGUAGE/ENG/Data.mdb").toStdString(), testsupport::kPassword).ok());
    auto count = [](db::Connection &c, const std::string &sql) {
        db::Statement st(c, sql);
        return st.Next() ? st.ColumnInt64(0) : -1;
    };
    // The titles and texts the windows, the preview and the scale files show.
    const struct {
        const char *table, *column;
    } texts[] = {
        {"SPR_LABEL_NAME", "NAME"},
        {"SPR_LABEL_NAME", "SHORT_NAME"},
        {"SPR_SIZE", "TITLE"},
        {"SPR_FRAME", "TITLE"},
        {"SPR_TYPE", "TITLE"},
        {"TBL_LABEL", "TITLE"},
        {"TBL_BAR", "TITLE"},
        {"TBL_LOGO", "TITLE"},
        {"TBL_KEY", "TITLE"},
        {"TBL_LABEL_DETAIL", "PARAM_TEXT"},
        {"TBL_LABEL_DETAIL", "TEXT_WATCH"},
        {"TBL_PLU", "PLU_NAME_WATCH"},
        {"TBL_PLU", "PLU_CONT_WATCH"},
        {"TBL_PLU", "ADVERT_WATCH"},
        {"TBL_PLU", "UPTIME"},
        {"SYS_SYSTEM", "COMMENT"},
    };
    for (const auto &t : texts) {
        const std::string all = std::string("SELECT COUNT(*) FROM ") + t.table;
        EXPECT_EQ(count(english, all), count(russian, all)) << t.table;
        const std::string filled = all + " WHERE COALESCE(" + t.column + ", '') <> ''";
        EXPECT_EQ(count(english, filled), count(russian, filled)) << t.table << "." << t.column;
        db::Statement values(english, std::string("SELECT ") + t.column + " FROM " + t.table);
        while (values.Next()) {
            const QString value = QString::fromStdString(values.Column(0).AsText());
            EXPECT_FALSE(value.contains(QRegularExpression("[\\x{0400}-\\x{04FF}]")))
                << t.table << "." << t.column << ": " << value.toStdString();
        }
    }
    // The language's own settings; the others as the built-in language has them.
    EXPECT_EQ(count(english, "SELECT COUNT(*) FROM SYS_SYSTEM"),
              count(russian, "SELECT COUNT(*) FROM SYS_SYSTEM"));
    for (const auto &[key, value] :
         {std::pair{"LANGname", "English"}, std::pair{"LANGnum", "2"}, std::pair{"FONTdefault", "0"},
          std::pair{"BASEtype", "1"}, std::pair{"BASEfile", ".\\BASES\\Taleko.mdb"}})
        EXPECT_EQ(Setting("LANGUAGE/ENG/Data.mdb", key), value) << key;
}

TEST_F(Language, EnglishFolderStartsTheProgramInEnglish) {
    ASSERT_TRUE(data->OpenDatabases("ENG", true));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(LanguageCode, "ENG");
    EXPECT_EQ(ReadUserRegString("Language", ""), "ENG");
    EXPECT_EQ(SystemSettings.LANGname, "English");
    EXPECT_EQ(LanguageFile, Path("LANGUAGE/ENG/lang.sil"));
    EXPECT_EQ(data->LangDispatcher.ActiveLanguage(), 2);
    EXPECT_EQ(data->LangDispatcher.LanguageNames(), QStringList({"Русский", "English"}));
    EXPECT_EQ(CommonStrings.strSCALE_TITLE, "Standard scale");
    EXPECT_EQ(data->Msg("IDS_130"), "Reinstall the program!");
    // The windowless code's texts, the old-database import's from their own section.
    EXPECT_EQ(DataModuleTexts().Text("strVER2_6"), "Loading the database...");
    EXPECT_EQ(DataModuleTexts().Text("IDS_130"), "Reinstall the program!");
    // The help files and the scale fonts of the language folder.
    EXPECT_EQ(HelpFolder, Path("LANGUAGE/ENG/"));
    for (const char *help : {"HelpRV.pdf", "HelpSR.pdf"})
        EXPECT_TRUE(QFileInfo(HelpFolder + help).size() > 1000) << help;
    EXPECT_EQ(SystemSettings.FONTdefault, 0);
    EXPECT_EQ(TMainPictures::Instance().FontByName("font_m_12x24").size(), QSize(6144, 48));
    // Qt's own texts and the dates follow.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "Cancel");
    EXPECT_EQ(lang::DateText(QDate(2026, 12, 14)), "12/14/2026");

    // The language window lists the built-in language and the English folder, each with its flag.
    QList<TMainData::LanguageItem> items;
    ASSERT_TRUE(data->ListLanguages(Path("LANGUAGE/"), items));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].value, "ENG");
    ASSERT_EQ(data->ilFlag.size(), 2);
    EXPECT_EQ(data->ilFlag[1].size(), QSize(24, 16));
    EXPECT_NE(data->ilFlag[1], data->ilFlag[0]);

    // Back to the built-in language: its own texts, Qt's Russian ones.
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, false));
    EXPECT_EQ(data->LangDispatcher.ActiveLanguage(), 1);
    EXPECT_EQ(CommonStrings.strSCALE_TITLE, "Стандартные весы");
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "Отмена");
}

TEST_F(Language, RefusalsOfTheScaleFilesAndLogoPicturesAreToldInEnglish) {
    ASSERT_TRUE(data->OpenDatabases("ENG", true));
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    for (int r = int(scalefiles::Reason::kNone) + 1; r < int(scalefiles::Reason::kCount); ++r) {
        const char *id = engine::ScaleFileReasonId(scalefiles::Reason(r));
        ASSERT_NE(id, nullptr) << r;
        const QString english = QString::fromStdString(DataModuleTexts().Text(id));
        EXPECT_FALSE(english.isEmpty() || english.contains(cyrillic)) << id << ": " << english.toStdString();
    }
    // The logo editor tells a foreign file in English, followed by its English help lines.
    const QString png = Path(QStringLiteral("logo.png"));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
    file.close();
    TLogoForm form;
    ASSERT_TRUE(form.OpenAt(1).ok());
    script.Reply(png).Reply(Answer::Ok);
    form.btnLoad->click();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_TRUE(script.Boxes()[0].text.startsWith(QStringLiteral("The logo is not a BMP file\r\n")))
        << script.Boxes()[0].text.toStdString();
    EXPECT_FALSE(script.Boxes()[0].text.contains(cyrillic)) << script.Boxes()[0].text.toStdString();
}

TEST_F(Language, EveryWindowShowsNoRussianTextInEnglish) {
    // The main window is made before the language is loaded, as at the program's start.
    auto main = kWindows[0].make(*data);
    ASSERT_TRUE(data->OpenDatabases("ENG", true));
    QStringList left = RussianLeft(main.get());
    for (size_t i = 1; i < std::size(kWindows); ++i) {
        auto window = kWindows[i].make(*data);
        left << RussianLeft(window.get());
    }
    EXPECT_TRUE(left.isEmpty()) << left.join('\n').toStdString();
    // The boxes speak English too.
    script.Reply(Answer::No);
    main->close();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].caption, "Confirm");
    EXPECT_EQ(script.Boxes()[0].text, "Do you really want to quit?");
    EXPECT_EQ(script.Boxes()[0].buttonTexts.yes, "&Yes");
}

// A screen reader names every button by what it shows, in the language shown ("?" by its hint, "..."
// after its row's label), never by the widget's internal name.
TEST_F(Language, EveryButtonIsNamedForScreenReadersByItsShownText) {
    auto main = kWindows[0].make(*data);
    for (const char *code : {"RUS", "ENG"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(data->OpenDatabases(QString::fromLatin1(code), true));
        QStringList wrong;
        std::vector<std::unique_ptr<QWidget>> windows;
        for (size_t i = 1; i < std::size(kWindows); ++i)
            windows.push_back(kWindows[i].make(*data));
        windows.push_back(std::move(main));
        for (const auto &window : windows)
            for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
                if (b->objectName().isEmpty() || b->text().isEmpty())
                    continue;
                QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
                const QString name = a ? a->text(QAccessible::Name) : QString();
                QString shown = b->text();
                shown = shown.remove('&').trimmed();
                // A sign without a hint ("...") is read after the label of its row ("Name: ...").
                const bool labelledSign = !shown.contains(QRegularExpression(QStringLiteral("\\w"))) &&
                                          name.endsWith(QLatin1Char(' ') + shown) &&
                                          name.size() > shown.size() + 1;
                if (name == b->objectName() || name.isEmpty() ||
                    (name != shown && name != b->toolTip() && !labelledSign))
                    wrong << b->objectName() + ": " + name;
            }
        // The grid's filter bar and footer, hidden until used, are named in the language too.
        int gridParts = 0;
        for (const auto &window : windows)
            for (QWidget *w : window->findChildren<QWidget *>())
                if (!w->property("accessibleTextId").toString().isEmpty()) {
                    ++gridParts;
                    const bool russian =
                        w->accessibleName().contains(QRegularExpression("[\\x{0400}-\\x{04FF}]"));
                    if (w->accessibleName().isEmpty() || russian != (code == std::string("RUS")))
                        wrong << window->objectName() + " " + w->property("accessibleTextId").toString() +
                                     ": " + w->accessibleName();
                }
        EXPECT_GT(gridParts, 0);
        main = std::move(windows.back());
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
        auto *form = static_cast<TMainForm *>(main.get());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(form->btnHelp)->text(QAccessible::Name),
                  QString::fromUtf8(code == std::string("RUS") ? "Справка" : "Help"));
    }
}

// What a screen reader names each control of a window by, where that is an internal identifier (an
// object's name, a field of the database) rather than what the operator sees.
QStringList InternalNames(QWidget *window) {
    static const QRegularExpression field(QStringLiteral("^[A-Z0-9]+(_[A-Z0-9]+)+$"));
    QSet<QString> internal;
    for (QObject *o : window->findChildren<QObject *>())
        if (!o->objectName().isEmpty())
            internal.insert(o->objectName());
    internal.insert(window->objectName());
    QStringList wrong;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window) && w != window)
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        const QString name = a ? a->text(QAccessible::Name) : QString();
        if (internal.contains(name) || field.match(name).hasMatch())
            wrong << QStringLiteral("%1 %2: %3").arg(window->objectName(), testsupport::Describe(w), name);
    }
    return wrong;
}

// Every control a screen reader reaches is named by what the operator sees (its label, its text, its
// hint) in the language shown, never by an internal name: the product card in a group edit too,
// with its boxes shown.
TEST_F(Language, EveryControlIsNamedForScreenReadersByWhatTheOperatorSees) {
    auto main = kWindows[0].make(*data);
    for (const char *code : {"RUS", "ENG"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(data->OpenDatabases(QString::fromLatin1(code), true));
        QStringList wrong = InternalNames(main.get());
        for (size_t i = 1; i < std::size(kWindows); ++i) {
            auto window = kWindows[i].make(*data);
            wrong << InternalNames(window.get());
            if (auto *card = qobject_cast<TPLUCardForm *>(window.get())) {
                card->SetGroupLayout();
                wrong << InternalNames(card);
            }
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();

        // The ticks of the exchange dialog's scales are read with their state.
        ASSERT_TRUE(data->BaseConnect.Exec("DELETE FROM TBL_CONF").ok());
        ASSERT_TRUE(data->BaseConnect
                        .Exec("INSERT INTO TBL_CONF (TYPE_ID, KEY_NUM, TITLE, ADDR, LOAD, STATUS) VALUES "
                              "(2, 1, 'A', '127.0.0.2', 1, 1), (2, 1, 'B', '127.0.0.3', 0, 1)")
                        .ok());
        TUpLoadForm form;
        ASSERT_TRUE(form.ReopenConf());
        const int load = form.Model()->ColumnOfField(QStringLiteral("LOAD"));
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&form.grConfView->Table());
        QStringList ticks;
        for (int row : {0, 1})
            ticks << table->tableInterface()->cellAt(row, load)->text(QAccessible::Name);
        const QString chosen = form.grConfView->ColumnCaption(load);
        EXPECT_TRUE(ticks[0].startsWith(chosen) && ticks[1].startsWith(chosen))
            << ticks.join(" | ").toStdString();
        EXPECT_NE(ticks[0], ticks[1]);
        EXPECT_EQ(ticks.join(' ').contains(QRegularExpression("[\\x{0400}-\\x{04FF}]")),
                  code == std::string("RUS"))
            << ticks.join(" | ").toStdString();
    }
}

// Every window of the program opens within the screen's available area (the test also runs on a
// 1024x768 screen), with every column caption whole in its section, every band caption whole or ended
// in "…" within its columns, and no path written with backslashes, in both languages.
TEST_F(Language, EveryWindowFitsTheScreenWithWholeCaptions) {
    for (const char *code : {"RUS", "ENG"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(data->OpenDatabases(QString::fromLatin1(code), true));
        QStringList wrong;
        for (const Window &w : kWindows) {
            auto window = w.make(*data);
            if (!qobject_cast<QDialog *>(window.get()))
                continue; // a frame lives in a window
            window->show();
            QApplication::processEvents();
            // The windows are laid out for screens of 1024x768 and more (test_language_small_screen runs
            // this on that one); a smaller screen cannot hold what their layouts need at least.
            const QRect area = window->screen()->availableGeometry();
            const bool supported = area.width() >= 1024 && area.height() >= 768;
            if (supported && !area.contains(window->frameGeometry()))
                wrong << QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                             .arg(w.component)
                             .arg(window->frameGeometry().x())
                             .arg(window->frameGeometry().y())
                             .arg(window->frameGeometry().width())
                             .arg(window->frameGeometry().height())
                             .arg(area.width())
                             .arg(area.height());
            for (grid::GridView *g : window->findChildren<grid::GridView *>()) {
                const QHeaderView &header = *g->Table().horizontalHeader();
                const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
                for (int c = 0; c < header.count(); ++c) {
                    const QString caption = g->ColumnCaption(c);
                    if (header.isSectionHidden(c) || caption.isEmpty())
                        continue;
                    if (header.fontMetrics().horizontalAdvance(caption) + 2 * margin > header.sectionSize(c))
                        wrong << QStringLiteral("%1.%2 \"%3\" in %4 px")
                                     .arg(w.component, g->objectName(), caption)
                                     .arg(header.sectionSize(c));
                }
                for (QLabel *band : g->findChildren<QLabel *>()) {
                    if (band->parentWidget()->metaObject()->className() != QByteArray("grid::BandBar") ||
                        !band->isVisibleTo(g))
                        continue;
                    if (band->fontMetrics().horizontalAdvance(band->text()) > band->width() ||
                        (!band->toolTip().isEmpty() && !band->text().endsWith(QChar(0x2026))))
                        wrong << QStringLiteral("%1.%2 band \"%3\" in %4 px")
                                     .arg(w.component, g->objectName(), band->text())
                                     .arg(band->width());
                }
            }
            QStringList texts{window->windowTitle()};
            for (QLabel *l : window->findChildren<QLabel *>())
                texts << l->text();
            for (const QString &text : texts)
                if (text.contains(QLatin1Char('\\')))
                    wrong << QStringLiteral("%1: %2").arg(w.component, text);
            window->hide();
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    }
}

// Every window is crossed with Tab and with Shift+Tab: the focus passes every control and comes back
// to the first, stopping in none for good (a date editor showing no date held it before). The
// product card is met as a new product shows it, the catalogue with products in its grid.
TEST_F(Language, EveryWindowIsCrossedWithTabBothWays) {
    for (const char *code : {"RUS", "ENG"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(data->OpenDatabases(QString::fromLatin1(code), true));
        for (int num = 1; num <= 3 && code == std::string("RUS"); ++num) {
            core::PluValues product = plu::StandardProduct();
            product.pluNum = num;
            int64_t id = 0;
            ASSERT_TRUE(plu::AddPlu(data->BaseConnect, product, id).ok());
        }
        QStringList wrong;
        for (const Window &w : kWindows) {
            auto window = w.make(*data);
            if (!qobject_cast<QDialog *>(window.get()))
                continue; // a frame lives in a window
            if (auto *card = qobject_cast<TPLUCardForm *>(window.get()))
                card->LoadPLUCard(plu::pcmAdd, 0);
            if (auto *list = qobject_cast<TPLUForm *>(window.get()))
                EXPECT_EQ(list->grPLU->RowCount(), 3);
            ASSERT_TRUE(testsupport::ActivateWindow(window.get())) << w.component;
            for (bool forward : {true, false})
                for (const QString &fault : testsupport::WalkTab(window.get(), forward).faults)
                    wrong
                        << QStringLiteral("%1 %2: %3").arg(w.component, forward ? "Tab" : "Shift+Tab", fault);
            window->hide();
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    }
}

// A user database made in English carries English titles and texts: the start-up fall-back and the
// settings dialog's "create" both copy the English empty database.
TEST_F(Language, NewUserDatabasesOfAnEnglishHomeAreInEnglish) {
    const auto russianLeft = [](const QString &file) {
        db::Connection c;
        EXPECT_TRUE(c.Open(file.toStdString(), testsupport::kPassword).ok()) << file.toStdString();
        QStringList left;
        for (const char *sql :
             {"SELECT TITLE FROM TBL_LABEL", "SELECT TITLE FROM TBL_BAR", "SELECT TITLE FROM TBL_KEY",
              "SELECT TITLE FROM TBL_LOGO", "SELECT NAME FROM SPR_LABEL_NAME",
              "SELECT TEXT_WATCH FROM TBL_LABEL_DETAIL", "SELECT PARAM_TEXT FROM TBL_LABEL_DETAIL"}) {
            db::Statement st(c, sql);
            while (st.Next()) {
                const QString text = QString::fromStdString(st.Column(0).AsText());
                if (text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))))
                    left << text;
            }
        }
        return left;
    };
    ASSERT_TRUE(QFile::remove(Path("BASES/Taleko.mdb")));
    script.Reply(Answer::Ok).Reply(Answer::Ok); // the stored one is missing; a fresh one is announced
    ASSERT_TRUE(data->OpenDatabases("ENG", false));
    const QString made = QString::fromStdString(data->BaseConnect.Path());
    EXPECT_EQ(QFileInfo(made).fileName(), "Taleko.mdb");
    EXPECT_EQ(russianLeft(made), QStringList());
    EXPECT_EQ(Rows("SELECT TITLE FROM TBL_KEY WHERE NUM IN (0, 1) ORDER BY NUM"),
              "Standard keyboard,Empty No. 1");
    EXPECT_EQ(Rows("SELECT VALUE FROM SYS_SYSTEM WHERE TITLE = 'BASEtype'"), "2");

    TBaseForm form;
    form.FillLists();
    script.Reply("Shop").Reply(Answer::Ok).Reply(Answer::No);
    form.btnCreateClick();
    EXPECT_EQ(script.Boxes()[2].text, "The database has been created.");
    EXPECT_EQ(russianLeft(Path("BASES/Shop.mdb")), QStringList());
    // The built-in language keeps its own.
    EXPECT_FALSE(russianLeft(Path("DATA/Default.mdb")).isEmpty());
    EXPECT_TRUE(script.Finished());

    // A new program folder gets its first user database before the language is chosen; chosen
    // English, that database is the English one.
    testsupport::ProgramHome installed, fresh;
    ASSERT_TRUE(installed.Prepare() && installed.AddLanguage("ENG"));
    QString error;
    ASSERT_TRUE(PrepareProgramFolder(installed.path(), fresh.path(), &error)) << error.toStdString();
    SetAppPath(fresh.path());
    ASSERT_TRUE(data->OpenDatabases("ENG", false));
    EXPECT_EQ(QFileInfo(QString::fromStdString(data->BaseConnect.Path())).fileName(), "Taleko.mdb");
    EXPECT_EQ(russianLeft(fresh.filePath("BASES/Taleko.mdb")), QStringList());
    EXPECT_TRUE(TakeFreshFirstBase().isEmpty());
}

TEST_F(Language, QtTextsAndDatesFollowTheLanguage) {
    const QDate day(2026, 12, 14);
    const struct {
        const char *code;
        const char *cancel, *date;
    } cases[] = {
        {"RUS", "Отмена", "14.12.2026"},
        {"ENG", "Cancel", "12/14/2026"},
        // A code that names no language falls back to English.
        {"XYZ", "Cancel", "12/14/2026"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(lang::UseLanguage(c.code)) << c.code;
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel)) << c.code;
        EXPECT_EQ(lang::DateText(day), c.date) << c.code;
    }
}

TEST_F(Language, LogQuestionWritesDatesInTheLanguage) {
    ASSERT_TRUE(data->BaseConnect.Open(Path("BASES/Taleko.mdb").toStdString(), testsupport::kPassword).ok());
    ASSERT_TRUE(
        data->BaseConnect.Exec("INSERT INTO TBL_LOG (PLU_NUM, CREATE_DATE) VALUES (1, '2026-12-14 08:00:00')")
            .ok());
    for (const auto &[code, from, to] :
         {std::tuple{"RUS", "01.12.2026", "14.12.2026"}, std::tuple{"ENG", "12/1/2026", "12/14/2026"}}) {
        lang::UseLanguage(code);
        TLogForm form;
        (void)form.qryLog.Open();
        form.deFrom->setDate(QDate(2026, 12, 1));
        form.deTo->setDate(QDate(2026, 12, 14));
        EXPECT_EQ(form.deTo->text(), to) << code;
        script.Reply(Answer::No);
        form.btnClearClick();
        const QString question = script.Boxes().back().text;
        EXPECT_TRUE(question.contains(QString(from) + " 00:00:00 -" + to + " 23:59:59 "))
            << question.toStdString();
        form.qryLog.Close();
    }
}

// The grid's filter bar words its conditions in the language shown: the joining word and the operators
// that are words, as the log window's date filter and a condition on a product number show them.
TEST_F(Language, TheFilterBarWordsItsConditionsInTheLanguage) {
    const struct {
        const char *code, *dates, *worded;
    } cases[] = {
        {"RUS", "Дата >= 01.12.2026 00:00:00 и Дата <= 14.12.2026 23:59:59",
         " и № PLU начинается с 12 и № PLU похоже на 1%"},
        {"ENG", "Date >= 12/1/2026 00:00:00 and Date <= 12/14/2026 23:59:59",
         " and PLU No. begins with 12 and PLU No. like 1%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(data->OpenDatabases(QString::fromLatin1(c.code), true));
        TLogForm form;
        (void)form.qryLog.Open();
        (void)form.qryLogSCV.Open();
        form.LogFrame->Bind(form.qryLog, form.qryLogSCV, QStringLiteral("BALANCE"));
        form.deFrom->setDate(QDate(2026, 12, 1));
        form.deTo->setDate(QDate(2026, 12, 14));
        form.btnClearFilterClick();
        grid::GridView &grid = *form.LogFrame->grLog;
        EXPECT_EQ(grid.FilterBarText().toStdString(), c.dates);
        const int plu = form.LogFrame->Model()->ColumnOfField(QStringLiteral("PLU_NUM"));
        grid.AddCondition({plu, grid::Op::BeginsWith, QStringLiteral("12"), {}});
        grid.AddCondition({plu, grid::Op::Like, QStringLiteral("1%"), {}});
        EXPECT_EQ(grid.FilterBarText().toStdString(), std::string(c.dates) + c.worded);
        form.qryLog.Close();
        form.qryLogSCV.Close();
    }
}

} // namespace
