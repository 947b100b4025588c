/*
 * Builds the label set-up page: read-only fields for the titles of label format 0 and bar-code
 * format 0, four advertisement lines in two group boxes, and a preview of format 0. ReadFormats
 * fills every field from the user database. Each pick or line edit writes to the database at once,
 * then re-reads the fields or redraws. ShowLabelSetupForm shows either the Exit button or the
 * wizard buttons, which end the dialog with a step result.
 */
#include "frmLabelSRForm.h"

#include "frmStdLabelForm.h"

#include "core/unitDataServices.h"
#include "preview/fraPreviewFrame.h"
#include "preview/unitPreviewHost.h"
#include "sharededitors/frmStringForm.h"
#include "startup/dmMainData.h"
#include "startup/unitWindows.h"
#include "startup/unitWizard.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A line edit that is read-only and whose object name and accessible name are both set to name.
QLineEdit *ReadOnlyField(const char *name, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(QString::fromLatin1(name));
    field->setReadOnly(true);
    return field;
}

QPushButton *Button(const char *name, const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TLabelSRForm::TLabelSRForm(QWidget *parent) : TSimpleForm(QStringLiteral("TLabelSRForm"), parent) {
    setWindowTitle(QStringLiteral("Формирование этикетки"));
    resize(820, 440);
    siLangRT.Add({{"IDS_0", " (Шаг 1 из 5)"}});

    auto *main = new QVBoxLayout(panMain);
    splPreview = new QSplitter(Qt::Horizontal, panMain);
    auto *left = new QWidget(splPreview);
    auto *grid = new QGridLayout(left);
    auto *labLabel = new QLabel(QStringLiteral("Этикетка:"), left);
    labLabel->setObjectName(QStringLiteral("labLabel"));
    teLabel = ReadOnlyField("teLabel", left);
    btnLabel = Button("btnLabel", QStringLiteral("Выбрать"), left);
    auto *labBar = new QLabel(QStringLiteral("Штрихкод:"), left);
    labBar->setObjectName(QStringLiteral("labBar"));
    teBar = ReadOnlyField("teBar", left);
    btnBar = Button("btnBar", QStringLiteral("Выбрать"), left);
    grid->addWidget(labLabel, 0, 0);
    grid->addWidget(teLabel, 0, 1);
    grid->addWidget(btnLabel, 0, 2);
    grid->addWidget(labBar, 1, 0);
    grid->addWidget(teBar, 1, 1);
    grid->addWidget(btnBar, 1, 2);

    gbAdvert = new QGroupBox(QStringLiteral("Реклама пользователя:"), left);
    gbAdvert->setObjectName(QStringLiteral("gbAdvert"));
    auto *advert = new QVBoxLayout(gbAdvert);
    gbNormal = new QGroupBox(QStringLiteral("В основной этикетке:"), gbAdvert);
    gbNormal->setObjectName(QStringLiteral("gbNormal"));
    gbTotal = new QGroupBox(QStringLiteral("В итоговой этикетке:"), gbAdvert);
    gbTotal->setObjectName(QStringLiteral("gbTotal"));
    advert->addWidget(gbNormal);
    advert->addWidget(gbTotal);
    auto *normal = new QGridLayout(gbNormal);
    auto *total = new QGridLayout(gbTotal);
    for (int k = 0; k < 4; ++k) {
        QGroupBox *box = k < 2 ? gbNormal : gbTotal;
        QGridLayout *rows = k < 2 ? normal : total;
        auto *caption = new QLabel(QStringLiteral("Реклама %1:").arg(k + 1), box);
        caption->setObjectName(QStringLiteral("labAdvert%1").arg(k + 1));
        teAdvert[size_t(k)] =
            ReadOnlyField(QStringLiteral("teAdvert%1").arg(k + 1).toLatin1().constData(), box);
        btnAdvert[size_t(k)] = Button(QStringLiteral("btnAdvert%1").arg(k + 1).toLatin1().constData(),
                                      QStringLiteral("..."), box);
        btnAdvert[size_t(k)]->setToolTip(QStringLiteral("Реклама %1").arg(k + 1));
        rows->addWidget(caption, k % 2, 0);
        rows->addWidget(teAdvert[size_t(k)], k % 2, 1);
        rows->addWidget(btnAdvert[size_t(k)], k % 2, 2);
        // k is captured by value, so each button passes its own index.
        connect(btnAdvert[size_t(k)], &QPushButton::clicked, this, [this, k] { btnAdvertClick(k); });
    }
    grid->addWidget(gbAdvert, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    PreviewFrame = PlacePreviewFrame(splPreview, left);
    main->addWidget(splPreview);

    auto *buttons = new QHBoxLayout(panButton);
    buttons->addStretch(1);
    btnExit = Button("btnExit", QStringLiteral("Выход"), panButton);
    buttons->addWidget(btnExit);
    // The wizard buttons share panMaster so that a single hide removes them all outside the
    // wizard.
    panMaster = new QWidget(panButton);
    panMaster->setObjectName(QStringLiteral("panMaster"));
    auto *master = new QHBoxLayout(panMaster);
    master->setContentsMargins(0, 0, 0, 0);
    btnMasterPrev = Button("btnMasterPrev", QStringLiteral("Отмена"), panMaster);
    btnMasterNext = Button("btnMasterNext", QStringLiteral("Следующий >"), panMaster);
    btnMasterExit = Button("btnMasterExit", QStringLiteral("Завершить"), panMaster);
    for (QPushButton *b : {btnMasterPrev, btnMasterNext, btnMasterExit})
        master->addWidget(b);
    buttons->addWidget(panMaster);

    connect(btnLabel, &QPushButton::clicked, this, &TLabelSRForm::btnLabelClick);
    connect(btnBar, &QPushButton::clicked, this, &TLabelSRForm::btnBarClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel, Next and Finish end the dialog with wsBack, wsNext and 2, which ShowLabelSetupForm
    // returns to its caller.
    connect(btnMasterPrev, &QPushButton::clicked, this, [this] { done(wsBack); });
    connect(btnMasterNext, &QPushButton::clicked, this, [this] { done(wsNext); });
    connect(btnMasterExit, &QPushButton::clicked, this, [this] { done(2); });
    // Picking a bar code is offered only when a standard bar-code picker is set.
    btnBar->setEnabled(bool(ShowFunctions().PickStandardBarcode));

    // The preview draws labelId_, the id ReadFormats found for format 0, or 0 when there is none.
    Preview = new TPreviewHost(this, splPreview, PreviewFrame, QStringLiteral("splLabelSR"),
                               [this] { RenderLabelPreview(PreviewFrame, labelId_, 0, ckUser); });
    FormCreate();
}

void TLabelSRForm::ShowFailure(const QString &message) const {
    siLangRT.Error(message);
}

// Each failed read is reported and the next read still runs. labelId_ and the title are reset when
// format 0 is not found, so neither the field nor the preview keeps an old format.
void TLabelSRForm::ReadFormats() {
    db::Connection &conn = TMainData::Instance()->BaseConnect;
    bool found = false;
    std::string title, barTitle;
    labelId_ = 0;
    if (db::Status s = core::GetLabelByNum(conn, 0, found, labelId_, title); !s.ok())
        ShowFailure(DatabaseFailureMessage(s));
    if (!found)
        labelId_ = 0, title.clear();
    teLabel->setText(QString::fromStdString(title));
    if (db::Status s = core::GetStandardBarTitle(conn, barTitle); !s.ok())
        ShowFailure(DatabaseFailureMessage(s));
    teBar->setText(QString::fromStdString(barTitle));
    for (size_t k = 0; k < kAdvertTexts.size(); ++k) {
        core::LabelText text;
        if (db::Status s = core::GetLabelText(conn, 0, kAdvertTexts[k], text); !s.ok())
            ShowFailure(DatabaseFailureMessage(s));
        teAdvert[k]->setText(QString::fromStdString(text.displayText));
        // A text the label does not place cannot be edited here.
        teAdvert[k]->setEnabled(!text.unplaced);
        btnAdvert[k]->setEnabled(!text.unplaced);
    }
}

void TLabelSRForm::RefreshPreview() {
    Preview->RefreshPreview();
}

void TLabelSRForm::btnLabelClick() {
    // Copies a standard label onto format 0; the fields are re-read only after a copy, since
    // labelId_ may then differ.
    if (!PickStandardLabel(0, teLabel->text()))
        return;
    ReadFormats();
    repaint();
    RefreshPreview();
}

void TLabelSRForm::btnBarClick() {
    const auto &pick = ShowFunctions().PickStandardBarcode;
    // An unset picker or a false result from the pick changes nothing.
    if (!pick || !pick(0, teBar->text()))
        return;
    ReadFormats();
    repaint();
    RefreshPreview();
}

// The line's scale text is read from the database rather than from the field. A failed read ends
// the click before the editor opens. The editor's scale text and display text are both written
// back right after it closes, then the preview is redrawn.
void TLabelSRForm::btnAdvertClick(int k) {
    db::Connection &conn = TMainData::Instance()->BaseConnect;
    const int number = kAdvertTexts[size_t(k)];
    core::LabelText text;
    if (db::Status s = core::GetLabelText(conn, 0, number, text); !s.ok())
        return ShowFailure(DatabaseFailureMessage(s));
    std::string scaleText = text.scaleText;
    QString display;
    EditScaleText(scaleText, teAdvert[size_t(k)]->text(), 2000, true, display);
    teAdvert[size_t(k)]->setText(display);
    if (db::Status s = core::SetLabelText(conn, 0, number, display.toStdString(), scaleText); !s.ok())
        ShowFailure(DatabaseFailureMessage(s));
    repaint();
    RefreshPreview();
}

// In the wizard the title gains the step suffix and Exit is hidden; otherwise the wizard buttons
// are hidden. The fields are filled before the dialog runs, and the splitter state is saved after
// it.
int ShowLabelSetupForm(bool wizard) {
    TLabelSRForm form;
    if (wizard) {
        form.setWindowTitle(form.windowTitle() + form.siLangRT.Text(QStringLiteral("IDS_0")));
        form.btnExit->hide();
    } else {
        form.panMaster->hide();
    }
    form.ReadFormats();
    const int result = TSimpleForm::RunModal(form);
    form.Preview->SaveState();
    return result;
}
