#include "frmLoadForm.h"

#include "dmMainData.h"
#include "unitExchangeUi.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace exchange;

TLoadForm::TLoadForm(QWidget *parent) : TSimpleForm(QStringLiteral("TLoadForm"), parent) {
    setWindowTitle(QStringLiteral("Загрузка весов"));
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
    auto *main = new QVBoxLayout(panMain);
    gbLoad = new QGroupBox(QStringLiteral("Загрузка весов"), panMain);
    gbLoad->setObjectName(QStringLiteral("gbLoad"));
    auto *grid = new QGridLayout(gbLoad);
    btnLoadCOM = new QPushButton(QStringLiteral("Загрузить весы через COM порт"), gbLoad);
    btnLoadCOM->setObjectName(QStringLiteral("btnLoadCOM"));
    cbCOM = MakePortCombo(gbLoad);
    panCOM = new QLabel(gbLoad);
    panCOM->setObjectName(QStringLiteral("panCOM"));
    panCOM->setAccessibleName(QStringLiteral("panCOM"));
    btnLoadSD = new QPushButton(QStringLiteral("Запись в карту памяти"), gbLoad);
    btnLoadSD->setObjectName(QStringLiteral("btnLoadSD"));
    cbSD = MakeCardCombo(gbLoad);
    panSD = new QLabel(gbLoad);
    panSD->setObjectName(QStringLiteral("panSD"));
    panSD->setAccessibleName(QStringLiteral("panSD"));
    grid->addWidget(btnLoadCOM, 0, 0);
    grid->addWidget(cbCOM, 0, 1);
    grid->addWidget(panCOM, 1, 0, 1, 2);
    grid->addWidget(btnLoadSD, 2, 0);
    grid->addWidget(cbSD, 2, 1);
    grid->addWidget(panSD, 3, 0, 1, 2);
    main->addWidget(gbLoad);
    pbProc = new QProgressBar(panMain);
    pbProc->setObjectName(QStringLiteral("pbProc"));
    pbTotal = new QProgressBar(panMain);
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    pbProc->hide();
    pbTotal->hide();
    main->addWidget(pbProc);
    main->addWidget(pbTotal);
    panMaster = new QWidget(panMain);
    panMaster->setObjectName(QStringLiteral("panMaster"));
    auto *wiz = new QHBoxLayout(panMaster);
    btnMasterPrev = new QPushButton(QStringLiteral(" < Предыдущий"), panMaster);
    btnMasterPrev->setObjectName(QStringLiteral("btnMasterPrev"));
    btnMasterNext = new QPushButton(QStringLiteral("Следующий >"), panMaster);
    btnMasterNext->setObjectName(QStringLiteral("btnMasterNext"));
    btnMasterExit = new QPushButton(QStringLiteral("Завершить"), panMaster);
    btnMasterExit->setObjectName(QStringLiteral("btnMasterExit"));
    wiz->addStretch();
    wiz->addWidget(btnMasterPrev);
    wiz->addWidget(btnMasterNext);
    wiz->addWidget(btnMasterExit);
    main->addWidget(panMaster);
    auto *buttons = new QHBoxLayout(panButton);
    btnExit = new QPushButton(QStringLiteral("Выход"), panButton);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch();
    buttons->addWidget(btnExit);

    connect(btnLoadCOM, &QPushButton::clicked, this, &TLoadForm::btnLoadCOMClick);
    connect(btnLoadSD, &QPushButton::clicked, this, &TLoadForm::btnLoadSDClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
    connect(btnMasterPrev, &QPushButton::clicked, this, [this] { done(9); });
    connect(btnMasterNext, &QPushButton::clicked, this, [this] { done(10); });
    connect(btnMasterExit, &QPushButton::clicked, this, [this] { done(2); });
    FormCreate();
}

void TLoadForm::btnLoadCOMClick() {
    const QString port = PortNumber(cbCOM->currentText());
    if (port.isEmpty()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_0")));
        return;
    }
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_1"))) != dialogs::Answer::Yes)
        return;
    panCOM->clear();
    TWindowProgress progress(panForm, pbProc, pbTotal, &siLangRT);
    bool failed = false;
    if (!BuildCatalogueFiles(progress, 0)) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_3")));
        failed = true;
    } else {
        TDornExchange &engine = ExchangeEngine(progress);
        engine.SetTotalsReceiver(nullptr);
        if (!engine.StartScaleExchange(1, port.toStdString(), kModeSend, ExchangeWindow())) {
            siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_2")) + CommonStrings.strSCALE_TITLE +
                           QLatin1Char('"'));
            failed = true;
        }
    }
    const QString text = siLangRT.Text(QString::fromLatin1(failed ? "IDS_5" : "IDS_4"));
    if (failed)
        siLangRT.Error(text);
    else
        siLangRT.Information(text);
    panCOM->setText(text);
}

void TLoadForm::btnLoadSDClick() {
    if (cbSD->currentText().isEmpty()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_6")));
        return;
    }
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_7"))) != dialogs::Answer::Yes)
        return;
    panSD->clear();
    TWindowProgress progress(panForm, pbProc, pbTotal, &siLangRT);
    auto reader = MakeReader(progress);
    reader->SetBuilder([&progress](int layout) { return BuildCatalogueFiles(progress, layout); });
    const bool ok = reader->WriteMemoryCard(cbSD->currentText().toStdString(), 0);
    const QString text = siLangRT.Text(QString::fromLatin1(ok ? "IDS_8" : "IDS_9"));
    if (ok)
        siLangRT.Information(text);
    else
        siLangRT.Error(text);
    panSD->setText(text);
}

int ShowLoadForm(bool wizard) {
    TLoadForm form;
    if (wizard) {
        form.setWindowTitle(form.windowTitle() + form.siLangRT.Text(QStringLiteral("IDS_10")));
        form.panButton->hide();
    } else {
        form.panMaster->hide();
    }
    return TSimpleForm::RunModal(form);
}
