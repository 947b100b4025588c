// What the scale list and the exchange dialog share: the model of their scale grid (a scale that
// answered the last poll shows on money green, every other row on white, the text black; only the
// named fields are edited) and the choices of their look-up columns and boxes.
#pragma once

#include "db/connection.h"
#include "db/datasetmodel.h"
#include "db/status.h"
#include "grid/celldelegate.h"
#include "lang/translator.h"

#include <QList>
#include <QSet>
#include <QString>

#include <span>

// Every column of TBL_CONF plus the link type's title as TYPE_TITLE, by CONF_ID.
inline constexpr const char *kScaleListSql =
    "SELECT C.*, (SELECT T.TITLE FROM SPR_TYPE T WHERE T.TYPE_ID = C.TYPE_ID) AS TYPE_TITLE "
    "FROM TBL_CONF C ORDER BY C.CONF_ID";

class TScaleGridModel : public db::DataSetModel {
public:
    TScaleGridModel(db::DataSet &dataSet, QSet<QString> editable);
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The tick LOAD (the exchange dialog): only a scale that answered the last poll can be ticked; a
    // tick on any other row is set back to 0 at once.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool Answered(int row) const;
    QSet<QString> editable_;
};

// A column of a scale grid: the field, its built-in caption, whether it is shown.
struct ScaleColumn {
    const char *field, *caption;
    bool visible = true;
};
// Registers the caption of each shown column as the text "grConfView<FIELD>.Caption" of the window.
void AddScaleColumnTexts(lang::Translator &texts, std::span<const ScaleColumn> columns);
// The model's columns with their captions in the language shown (after the window's FormCreate).
void SetScaleColumns(db::DataSetModel &model, const lang::Translator &texts,
                     std::span<const ScaleColumn> columns);

// The keyboard layouts with NUM > 0 by NUM (key NUM, shown as the title and the number; the title
// alone for a list that shows the number in a column of its own).
db::Status KeyboardLayoutChoices(db::Connection &conn, QList<grid::LookupItem> &items,
                                 bool numberInText = true);
// The link types of SPR_TYPE by TYPE_ID (key TYPE_ID, shown as the title).
db::Status LinkTypeChoices(db::Connection &conn, QList<grid::LookupItem> &items);
