// "Редактор товара": the product card. It adds a product, edits one, changes chosen columns of a group
// of products, or deletes products without being shown (plu::PluCardMode).
//
// The card runs no query of its own over the products: it walks the catalogue's qryPLU, in the
// catalogue's filter and order, so "< Предыдущий товар" and "Следующий товар >" follow the grid. Its
// checks and writes are the windowless plu/unitPluCard.h; the three texts are edited in the scale
// text editor. Leaving a changed product asks whether to save it (Yes saves, No drops, Cancel stays).
#pragma once

#include "core/unitProgress.h"
#include "plu/unitPluCard.h"
#include "startup/frmSimpleForm.h"

#include "db/dataset.h"
#include "grid/rangespin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <cstdint>
#include <string>
#include <vector>

class TPreviewFrame;
class TPreviewHost;

using TPluIdArray = std::vector<int64_t>;

class TPLUCardForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TPLUCardForm(QWidget *parent = nullptr);
    ~TPLUCardForm() override;

    // Group "Товар".
    QGroupBox *gbProductCard = nullptr;
    QLabel *labPLU, *labCenter, *labName, *labCont, *labCodeNum, *labGroup, *labPrice, *labSert, *labSale,
        *labUpTime, *labDay, *labHour, *labMin, *labPack, *labLabel, *labBarcode, *labPr, *labAdvert, *lab1C;
    QLineEdit *tePLU, *teName, *teCont, *meCodeNum, *ceGroup, *cePrice, *meSert, *mePack, *mePr, *teAdvert,
        *me1C;
    QCheckBox *chbCenter;
    QPushButton *btnMessage1, *btnMessage2, *btnMessage3;
    QDateTimeEdit *deSale;
    QToolButton *btnSaleClear, *btnSaleNow;
    grid::RangeSpinBox *sedUpTimeDay, *sedUpTimeHour, *sedUpTimeMin;
    QComboBox *lcbLabel, *lcbBar;
    // The boxes of a group edit, indexed by plu::GroupBox.
    QCheckBox *chbChbCenter, *chbGroup, *chbPrice, *chbSert, *chbSale, *chbUpTime, *chbPack, *chbLabel,
        *chbBarcode, *chbPr;
    QSplitter *splPreview = nullptr;
    TPreviewFrame *PreviewFrame = nullptr;
    TPreviewHost *Preview = nullptr;
    QProgressBar *pbUpdate = nullptr;
    QPushButton *btnSave, *btnDelete, *btnPrevProd, *btnNextProd, *btnBack;
    QTimer *Timer = nullptr;

    int CardMode = plu::pcmEdit;
    TPluIdArray PluIdArray;
    std::string NameScale, ContScale, AdvertScale;
    bool Modified = false;

    // The products the card walks (the catalogue's qryPLU); set by OpenPLUCard.
    void SetDataSet(db::DataSet *dataSet) { dataSet_ = dataSet; }
    db::DataSet *DataSet() const { return dataSet_; }

    // The form of the certificate code, from the translatable mask (two letters and two digits, or
    // nothing, in Russian).
    void SetSertMask(const QString &mask);
    // The card's lists of label and bar-code formats, read again.
    void LoadFormatLists();
    // Decimals and bound of the price editor from PRICEdecimal.
    void SetPriceFormat();
    // The layout of a group edit: number, code and texts locked, delete and text buttons off, the boxes
    // of the working mode shown and unticked, every field empty.
    void SetGroupLayout();
    // What working mode 2000 hides and working mode 1000 locks.
    void ApplyWorkMode();

    void LoadPLUCard(int mode, int64_t pluId);
    void ShowCurrentProduct();
    void UpdateNavButtons(int mode);
    void RefreshPreview();
    // Deletes the products after the question; several show on `progress` (none: nowhere).
    bool DeletePLUs(int mode, const TPluIdArray &ids, core::Progress *progress);
    bool SavePLUCard(int mode, TPluIdArray &ids);

    // The fields as the checks and writes see them; fills them from values.
    plu::CardValues Values() const;
    void SetValues(const plu::CardValues &values);
    plu::GroupTicks Ticks() const;
    QCheckBox *GroupBoxOf(plu::GroupBox box) const;

    void btnSaveClick();
    void btnDeleteClick();
    void btnPrevProdClick();
    void btnNextProdClick();
    void btnMessage1Click();
    void btnMessage2Click();
    void btnMessage3Click();
    void TimerTimer();
    void IsEditChange();
    // Editor checks on leaving a field: each shows its message and keeps what was typed (the save
    // checks again).
    void mePrPropertiesValidate();
    void meSertPropertiesValidate();
    void ceGroupPropertiesValidate();
    void cePricePropertiesValidate();
    // A shelf-life number typed beyond its bound: refused (the spin box is back at its last value), told.
    void sedUpTimePropertiesValidate(QSpinBox *editor);
    void deSalePropertiesValidate();

    // FormCloseQuery: a changed product asks before the card closes.
    void done(int result) override;

private:
    // The parts of the window, built by the constructor in this order.
    void BuildCardEditors(); // group "Товар" and its editors
    void BuildCardLabels();  // the boxes of a group edit and the labels of the editors
    void LayOutCardRows();   // one row a field: its group-edit box, its label, its editors
    void BuildButtons();     // the command buttons and the timer that first draws the preview
    void ConnectEditors();   // every data control marks the product changed; the checks on leaving a field

    QString Msg(const char *id) const { return siLangRT.Text(QString::fromLatin1(id)); }
    // Moves the data set one row (1 next, -1 previous), asking first about a changed product.
    void MoveTo(int step);
    // Before leaving a changed product, the question: Yes saves it (false when the save was refused), No
    // drops the changes, Cancel stays (false). True at once when nothing changed.
    bool SettleChanges();
    // Takes what is typed in the shelf-life boxes (their values follow the typing only when an entry
    // ends); a number beyond a bound is refused and told: false.
    bool TakeTypedShelfLife();
    void ShowFailure(const QString &lead, const db::Status &status) const;
    void EditText(std::string &scale, QLineEdit *box, int maxLength);
    void SetEmptySale();
    std::optional<db::DateTime> SaleValue() const;
    QString PriceBoundText() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    db::DataSet *dataSet_ = nullptr;
    plu::CardValues loaded_; // as last loaded: what the controls hidden in working mode 2000 keep
    QRegularExpression sertMask_;
    bool loading_ = false;
    bool calendarWatched_ = false; // the sell-by calendar exists and is watched
};

// Runs the card in a mode over the catalogue's data set: sorts it by sortText, stands on ids[0], runs
// the mode (3000 deletes without showing the card), resets the sort and returns the PLU_ID of the
// data set's current row (0 when it is empty). `progress` (may be null) shows only a group delete.
int64_t OpenPLUCard(int mode, const TPluIdArray &ids, core::Progress *progress, const QString &sortText,
                    db::DataSet &dataSet);
