// The fixture of the window tests: a program folder of its own (support/programfolder.h) set up as the
// program starts, with the user database BASES/Taleko.mdb and both databases opened in the built-in
// language; the show functions of the window groups the test names registered, and the table as it was
// again after the test. Windows are driven through their handlers with the scripted dialog service.
//
// Each window the program opens modally takes the next "scene", which acts on it and returns its
// result (a window the scene closed answers with its own result); a scene may queue the scenes of the
// windows it opens. A window without a scene, a scene left over and an answer of the script left over
// fail the test.
#pragma once

#include "support/programfolder.h"

#include "startup/frmSimpleForm.h"
#include "startup/unitWindows.h"

#include <QDialog>

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class WindowTest : public ProgramFolder {
protected:
    using Registration = void (*)(TShowFunctions &);
    explicit WindowTest(std::initializer_list<Registration> groups = {}) : groups_(groups) {}

    void SetUp() override {
        ProgramFolder::SetUp();
        UserBase(QStringLiteral("Taleko.mdb"));
        ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
        ASSERT_TRUE(script.Boxes().empty()) << BoxTexts().join(" | ").toStdString();
        saved_ = ShowFunctions();
        for (Registration registration : groups_)
            registration(ShowFunctions());
        TSimpleForm::ModalRunner = [this](QDialog &dialog) {
            if (scenes.empty()) {
                ADD_FAILURE() << "no scene for " << dialog.objectName().toStdString();
                return 0;
            }
            Scene scene = std::move(scenes.front());
            scenes.pop_front();
            dialog.show();
            const int result = scene(dialog);
            return dialog.isVisible() ? result : dialog.result();
        };
    }
    void TearDown() override {
        EXPECT_TRUE(scenes.empty()) << scenes.size() << " scenes left";
        EXPECT_TRUE(script.Finished()) << script.Pending() << " answers left";
        TSimpleForm::ModalRunner = nullptr;
        ShowFunctions() = saved_;
        ProgramFolder::TearDown();
    }

    using Scene = std::function<int(QDialog &)>;
    std::deque<Scene> scenes;

    // A scene for a window of class W: `act` works on it, and a window still open is closed with Cancel.
    template <class W> void SceneOf(std::function<void(W &)> act) {
        scenes.push_back([act = std::move(act)](QDialog &d) {
            auto *window = dynamic_cast<W *>(&d);
            EXPECT_NE(window, nullptr) << "unexpected window " << d.objectName().toStdString();
            if (window)
                act(*window);
            if (d.isVisible())
                d.reject();
            return d.result();
        });
    }

    // The rows of a query on the user database (or the reference), columns joined by "|", rows by ";".
    std::string Table(const std::string &sql, bool reference = false) {
        return testsupport::Rows(db::Statement(reference ? data->DataConnect : data->BaseConnect, sql));
    }
    void Exec(const std::string &sql, bool reference = false) {
        const db::Status s = (reference ? data->DataConnect : data->BaseConnect).Exec(sql);
        ASSERT_TRUE(s.ok()) << s.message() << "\n" << sql;
    }

private:
    std::vector<Registration> groups_;
    TShowFunctions saved_;
};
