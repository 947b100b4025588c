// A program folder of its own for each test: the shipped databases copied into a temporary folder,
// private registry files, the data module and a scripted dialog service. Window tests build on it
// with support/windowtest.h.
#pragma once

#include "base/unitAppPath.h"
#include "db/connection.h"
#include "db/statement.h"
#include "dialogs/scripteddialogs.h"
#include "startup/dmMainData.h"
#include "startup/frmSimpleForm.h"
#include "support/programhome.h"
#include "support/scratchmount.h"
#include "support/userbase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.Prepare());
        SetAppPath(home.path());
        qputenv("TALEKO_USER_REGISTRY", QFile::encodeName(home.filePath("user.ini")));
        qputenv("TALEKO_MACHINE_REGISTRY", QFile::encodeName(home.filePath("machine.ini")));
        script.SetFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
        use = std::make_unique<dialogs::Dialogs::Installer>(script);
        WorkMode = 3000;
        LanguageFile.clear();
        LanguageCode.clear();
        TranslationMode = false;
        SystemSettings = {};
        data = std::make_unique<TMainData>();
        data->LangDispatcher.UnloadTranslations();
        data->LangDispatcher.SetActiveLanguage(1);
    }
    void TearDown() override {
        data.reset();
        use.reset();
        SetAppPath({});
    }

    QString Path(const QString &relative) const { return home.filePath(relative); }

    // Runs SQL on a database file of the folder.
    void Sql(const QString &file, const std::string &sql) {
        db::Connection c;
        ASSERT_TRUE(c.Open(Path(file).toStdString(), testsupport::kPassword).ok()) << file.toStdString();
        const db::Status s = c.Exec(sql);
        ASSERT_TRUE(s.ok()) << s.message();
    }
    QString Setting(const QString &file, const char *key) {
        db::Connection c;
        EXPECT_TRUE(c.Open(Path(file).toStdString(), testsupport::kPassword).ok());
        QString value;
        db::Statement st(c, "SELECT VALUE FROM SYS_SYSTEM WHERE TITLE = :t");
        (void)st.Bind("t", key);
        if (st.Next())
            value = QString::fromStdString(st.Column(0).AsText());
        return value;
    }
    // A user database made from the empty one.
    void UserBase(const QString &name) { ASSERT_TRUE(home.AddUserBase(name)); }
    // The user database BASES/Taleko.mdb opened on the data module's user connection (again, after the
    // test changed the file through a connection of its own); false when it cannot be opened.
    bool OpenUserBase() {
        return data->BaseConnect.Open(Path("BASES/Taleko.mdb").toStdString(), testsupport::kPassword).ok();
    }
    // The user database BASES/Taleko.mdb copied onto a scratch file system (to fill it, say), and the
    // data module's user connection opened on the copy.
    void AttachUserBaseOn(const testsupport::ScratchMount &disk) {
        const std::string base = disk.Path("Taleko.mdb");
        ASSERT_TRUE(QFile::copy(Path("BASES/Taleko.mdb"), QString::fromStdString(base)));
        data->BaseConnect.Close();
        ASSERT_TRUE(data->BaseConnect.Open(base, testsupport::kPassword).ok());
    }
    // Every cell of a query on the user database, row by row, joined by "," (NULL as "null").
    std::string Rows(const std::string &sql) {
        return testsupport::Cells(db::Statement(data->BaseConnect, sql));
    }

    QStringList BoxTexts() const {
        QStringList out;
        for (const auto &c : script.Boxes())
            out << c.text;
        return out;
    }

    testsupport::ProgramHome home;
    dialogs::ScriptedDialogs script;
    std::unique_ptr<dialogs::Dialogs::Installer> use;
    std::unique_ptr<TMainData> data;
};

// A program folder with the user database BASES/Taleko.mdb made and open on the data module's user
// connection, for the tests of routines that work on it without the program's start.
class UserBaseFolder : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        UserBase(QStringLiteral("Taleko.mdb"));
        ASSERT_TRUE(OpenUserBase());
    }
};
