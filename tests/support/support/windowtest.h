// The bar-code, logo and label windows headless on the program's own databases, driven through their
// handlers with the scripted dialog service. Each window the program opens modally takes the next
// "scene", which acts on it and returns its result; a scene may queue the scenes of the windows it opens.
#pragma once

#include "support/programfolder.h"

#include "formats/unitFormatWindows.h"
#include "startup/frmSimpleForm.h"
#include "startup/unitWindows.h"

#include <QDialog>

#include <deque>
#include <functional>
#include <string>

class FormatWindows : public ProgramFolder {
protected:

    void SetUp() override {
        ProgramFolder::SetUp();
        UserBase("Taleko.mdb");
        ASSERT_TRUE(data->OpenDatabases("RUS", true));
        ASSERT_TRUE(script.Boxes().empty());
        ShowFunctions() = {};
        RegisterFormatWindows(ShowFunctions());
        RunScenes(true);
    }
    void TearDown() override {
        EXPECT_TRUE(scenes.empty()) << scenes.size() << " scenes left";
        TSimpleForm::ModalRunner = nullptr;
        ShowFunctions() = {};
        ProgramFolder::TearDown();
    }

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
    std::string Rows(const std::string &sql, bool reference = false) {
        db::Statement st(reference ? data->DataConnect : data->BaseConnect, sql);
        std::string out;
        while (st.Next()) {
            if (!out.empty())
                out += ";";
            for (int i = 0; i < st.ColumnCount(); ++i)
                out += (i ? "|" : "") + (st.Column(i).IsNull() ? std::string("null") : st.Column(i).AsText());
        }
        EXPECT_TRUE(st.status().ok()) << st.status().message();
        return out;
    }
    void Exec(const std::string &sql, bool reference = false) {
        const db::Status s = (reference ? data->DataConnect : data->BaseConnect).Exec(sql);
        ASSERT_TRUE(s.ok()) << s.message() << "\n" << sql;
    }

};
