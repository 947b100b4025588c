/*
 * Lists the reference database's standard logos in a pick grid, with the current row's picture
 * beside it, and copies the chosen row over the user database's logo `target`. The base
 * TStdPickForm receives the list query, the grid columns and the id of the confirmation text. The
 * constructor hides the id column, ties the picture to each scroll of qryStd and lays out the grid
 * and the picture. Copy reads the current row and reports through TellCopy, passing "IDS_1" for a
 * logo number that is not found.
 */
#include "frmStdLogoForm.h"

#include "unitFormatViews.h"

#include "labeldata/unitFormatCopies.h"
#include "labeldata/unitFormatQueries.h"

#include "startup/dmMainData.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TStdLogoForm::TStdLogoForm(int target, QWidget *parent)
    : TStdPickForm(QStringLiteral("TStdLogoForm"), labeldata::sql::kStdLogoList,
                   {{QStringLiteral("LOGO_ID"), QString(), 0, {}},
                    {QStringLiteral("NUM"), QStringLiteral("№"), 40, {}},
                    {QStringLiteral("TITLE"), QStringLiteral("Описание"), 250, {}}},
                   1, "IDS_0", parent),
      target_(target) {
    setWindowTitle(QStringLiteral("Стандартные логотипы"));
    resize(560, 400);
    siLangRT.Add({{"IDS_0", "Вы действительно хотите скопировать логотип?"},
                  {"IDS_1", "Логотип с таким номером не найден!"}});
    // The LOGO_ID column stays in the query but is hidden and kept out of the user's column
    // choice.
    grStd->SetColumnVisible(0, false);
    grStd->SetColumnCustomizable(0, false);
    // Each move of the current row redraws the picture, so it follows the selected logo.
    qryStd.events.afterScroll = [this](db::DataSet &) { ShowPicture(); };
    imgLogo = NewLogoPicture(panMain);
    auto *main = new QHBoxLayout(panMain);
    main->addWidget(grStd, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(imgLogo);
    side->addStretch(1);
    main->addLayout(side);
    FormCreate();
}

void TStdLogoForm::ShowPicture() {
    ShowLogoPicture(imgLogo, qryStd.Get("LOGO").AsBytes());
}

bool TStdLogoForm::Copy() {
    const db::Value logo = qryStd.Get("LOGO");
    // A NULL LOGO field is passed as no picture (nullopt) rather than as empty bytes.
    const labeldata::CopyResult copy = labeldata::CopyStandardLogo(
        TMainData::Instance()->BaseConnect, target_, qryStd.Get("TITLE").AsText(),
        logo.IsNull() ? std::nullopt : std::optional<std::string>(logo.AsBytes()), WorkMode);
    return TellCopy(copy, "IDS_1");
}

bool PickStandardLogo(int target, const QString &title) {
    TStdLogoForm form(target);
    return form.RunOn(title);
}
