/*
 * Implements the load window. The constructor registers its texts, points the load names at the
 * base's widgets and adds the wizard panel and exit button. It then wires the two ways. Each way
 * holds an Action for its whole run and stops on an empty choice or on No. It then clears its
 * result line and runs on a TWindowProgress that lives until the outcome is shown. A failure at
 * any step leads to the same failure outcome.
 */
#include "frmLoadForm.h"
#include "unitExchangeRegistration.h"

#include "exchangeshared/unitExchangeUi.h"
#include "startup/dmMainData.h"

using namespace engine;
using namespace exchangeshared;

TLoadForm::TLoadForm(QWidget *parent)
    : TExchangeForm(QStringLiteral("TLoadForm"),
                    {QStringLiteral("Загрузка весов"), QStringLiteral("gbLoad"),
                     QStringLiteral("Загрузить весы через COM порт"), QStringLiteral("btnLoadCOM"),
                     QStringLiteral("Запись в карту памяти"), QStringLiteral("btnLoadSD")},
                    parent) {
    siLangRT.Add({{"IDS_0", "COM порт не выбран!"},
                  {"IDS_1", "Вы уверены, что хотите загрузить базу в весы?"},
                  {"IDS_2", "Ошибка загрузки файлов базы данных в весы \""},
                  {"IDS_3", "Ошибка создание файлов базы данных!"},
                  {"IDS_4", "Загрузка весов прошла успешно!"},
                  {"IDS_5", "Загрузка весов прошла с ошибками!"},
                  {"IDS_6", "Диск не выбран!"},
                  {"IDS_7", "Вы уверены, что хотите загрузить базу в карту памяти?"},
                  {"IDS_8", "Загрузка файлов на карту прошла успешно!"},
                  {"IDS_9", "Загрузка файлов на карту прошла с ошибками!"},
                  {"IDS_10", " (Шаг 4 из 5)"}});
    // These are aliases of the widgets the base constructor created, not new widgets.
    gbLoad = gbBox;
    btnLoadCOM = btnCOM;
    btnLoadSD = btnSD;
    AddWizardPanel(QStringLiteral("Следующий >"));
    AddExitButton();

    connect(btnLoadCOM, &QPushButton::clicked, this, &TLoadForm::btnLoadCOMClick);
    connect(btnLoadSD, &QPushButton::clicked, this, &TLoadForm::btnLoadSDClick);
    FormCreate();
}

void TLoadForm::btnLoadCOMClick() {
    const Action action(*this);
    if (!action)
        return;
    const QString port = ChosenPort("IDS_0");
    if (port.isEmpty())
        return;
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_1"))) != dialogs::Answer::Yes)
        return;
    panCOM->clear();
    TWindowProgress progress(pbProc, pbTotal, &siLangRT);
    bool failed = false;
    // The files are built before the exchange is started. A failed build skips the exchange
    // altogether and reports IDS_3 instead of the scale error.
    if (!BuildCatalogueFiles(progress, 0)) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_3")));
        failed = true;
    } else {
        TDornExchange &engine = ExchangeEngine();
        // The exchange runs on the same bars as the build. On failure, the message ends with the
        // common scale title in quotes, closing the quote opened by IDS_2.
        if (!engine.StartScaleExchange(progress, core::ltSerial, port.toStdString(), kModeSend,
                                       ExchangeWindow())) {
            siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_2")) + CommonStrings.strSCALE_TITLE +
                           QLatin1Char('"'));
            failed = true;
        }
    }
    ShowOutcome(panCOM, !failed, "IDS_4", "IDS_5");
}

void TLoadForm::btnLoadSDClick() {
    const Action action(*this);
    if (!action)
        return;
    if (!CardChosen("IDS_6"))
        return;
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_7"))) != dialogs::Answer::Yes)
        return;
    panSD->clear();
    TWindowProgress progress(pbProc, pbTotal, &siLangRT);
    auto reader = MakeReader(progress);
    // The builder captures progress by reference, so it is only good while this handler runs;
    // WriteMemoryCard is the call that invokes it.
    reader->SetBuilder([&progress](int layout) { return BuildCatalogueFiles(progress, layout); });
    // The combo's current text is passed as the card's mount point. Layout 0 is the same value the
    // COM way builds with.
    const bool ok = reader->WriteMemoryCard(cbSD->currentText().toStdString(), 0);
    ShowOutcome(panSD, ok, "IDS_8", "IDS_9");
}

// Returns the window's result, for example 10 when a wizard step ended with its next button.
int ShowLoadForm(bool wizard) {
    TLoadForm form;
    form.ShowAsStep(wizard, "IDS_10");
    return TSimpleForm::RunModal(form);
}
