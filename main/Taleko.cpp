// The operator program. TALEKO_START_MODE (set by the build) is the working mode it starts in.
//
// Two switches for our own tools, read from the environment: TALEKO_QUIT_AFTER_SHOW=1 ends the
// program as soon as its main window is shown (start-up benchmark); TALEKO_GRAB_PAGES=<folder> saves
// a picture of each of the three pages there and ends.
#include "base/unitAppPath.h"
#include "base/unitFontsAhead.h"
#include "base/unitPictures.h"
#include "base/unitVerInfo.h"
#include "exchange/unitExchangeRegistration.h"
#include "exchangedialog/unitExchangeDialogWindows.h"
#include "formats/unitFormatWindows.h"
#include "importforms/unitImportWindows.h"
#include "keyboards/unitKeyboardWindows.h"
#include "labelforms/unitLabelWindows.h"
#include "preview/fraPreviewFrame.h"
#include "products/unitProductWindows.h"
#include "settings/unitSettingsWindows.h"
#include "startup/dmMainData.h"
#include "startup/frmLangForm.h"
#include "startup/frmMainForm.h"
#include "startup/unitWindows.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#ifndef TALEKO_START_MODE
#define TALEKO_START_MODE 3000
#endif

namespace {

void GrabPages(TMainForm &form, const QString &folder) {
    QDir().mkpath(folder);
    for (int mode : {3000, 2000, 1000}) {
        WorkMode = mode;
        form.SelectModePage();
        QApplication::processEvents();
        form.grab().save(QDir(folder).filePath(QStringLiteral("page_%1.png").arg(mode)));
    }
}

} // namespace

int main(int argc, char **argv) {
    std::jthread fonts = ReadFontConfigurationAhead();
    ReadVersionInfo();
    // The user's program folder is made ready before anything in it is opened.
    QString notReady;
    const bool ready = PrepareProgramFolder(&notReady);
    if (ready)
        PrefetchReferenceBase();
    QApplication app(argc, argv);
    // Every window of the build carries its icon.
    app.setWindowIcon(QIcon(QPixmap::fromImage(TMainPictures::Instance().BuiltIn(
        TALEKO_START_MODE == 2000 ? QStringLiteral("ico_taleko2000") : QStringLiteral("ico_taleko")))));
    TMainData data;
    if (!ready) {
        data.siLangRT_MainData.Error(data.Msg("strHOME_NOT_READY").arg(AppPath()) + QStringLiteral("\n\r") +
                                     notReady);
        return 1;
    }
    RegisterExchangeWindows(ShowFunctions());
    RegisterExchangeDialogWindows(ShowFunctions());
    RegisterProductWindows(ShowFunctions());
    RegisterKeyboardWindows(ShowFunctions());
    RegisterImportWindows(ShowFunctions());
    RegisterSettingsWindows(ShowFunctions());
    RegisterFormatWindows(ShowFunctions());
    RegisterLabelWindows(ShowFunctions());
    RegisterPreviewFrameTexts(FrameTexts());
    // The main window measures its first texts while it is made: the font configuration must be in
    // place by then, or the font library would read it a second time here.
    fonts.join();
    TMainForm form(TALEKO_START_MODE);
    TLangForm langForm; // made once at start-up, as the program always has
    data.ChooseLanguage = ChooseLanguage;
    if (!form.FormShow())
        return 1;
    form.show();
    if (qEnvironmentVariableIntValue("TALEKO_QUIT_AFTER_SHOW") == 1)
        QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
    const QString grab = qEnvironmentVariable("TALEKO_GRAB_PAGES");
    if (!grab.isEmpty())
        QTimer::singleShot(0, &app, [&form, grab] {
            GrabPages(form, grab);
            QApplication::exit(0);
        });
    return app.exec();
}
