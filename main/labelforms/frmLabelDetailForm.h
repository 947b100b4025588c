// "Редактор этикетки": the elements of one label format, the main label ("Обычная") and the totals label
// ("Итоговая") side by side with its preview, the current element marked on it. Each element is placed
// and sized in millimetres (spin boxes within the printable area) and given its parameter by title from
// the list of its kind (labeldata/unitParamLists.h: by number both ways, so a move never changes a
// parameter). "Тексты" edits the texts of the side's text elements with the scale text editor,
// "Штрихкоды" and "Логотипы" list the bar-code formats and logos and open their editors. The record bar
// saves and cancels an element; its first button clears the current element.
//
// PreviewGuard: -1 while the elements open, close or change side (no redraws), 1 when idle, 0 right
// after an element was checked for saving.
#pragma once

#include "labeldata/unitParamLists.h"

#include "catalogue/unitDataSetGrid.h"
#include "startup/fraControlFrame.h"
#include "startup/frmSimpleForm.h"

#include "db/dataset.h"
#include "grid/gridview.h"

#include <QLabel>
#include <QSplitter>
#include <QTabWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class TPreviewFrame;
class TPreviewHost;

class TLabelDetailForm : public TSimpleForm {
    Q_OBJECT
public:
    // Columns of the two element grids.
    enum Column { colNAME, colX, colY, colL, colH, colPARAM, colLABEL_DETAIL_ID };
    // Columns of the two text grids.
    enum TextColumn { tcNAME, tcVALUE, tcLABEL_DETAIL_ID };
    // The pages of the left side.
    enum Page { pgNormal, pgTotal, pgText, pgBar, pgLogo };

    TLabelDetailForm(int64_t labelId, int64_t sizeId, QWidget *parent = nullptr);
    ~TLabelDetailForm() override;

    db::DataSet qryNormal, qryTotal, qryNormalText, qryTotalText, qryBar, qryLogo;
    QTabWidget *pcDetail = nullptr;
    grid::GridView *grNormal = nullptr, *grTotal = nullptr, *grNormalText = nullptr, *grTotalText = nullptr,
                   *grBar = nullptr, *grLogo = nullptr;
    QPushButton *btnText = nullptr, *btnBarEditor = nullptr, *btnLogoEditor = nullptr;
    QLabel *labTextNote = nullptr, *labBarHelp = nullptr, *labLogoHelp = nullptr, *imgLogo = nullptr;
    TControlFrame *ControlFrame = nullptr;
    QSplitter *splPreview = nullptr;
    TPreviewFrame *PreviewFrame = nullptr;
    TPreviewHost *Preview = nullptr;
    QPushButton *btnSave = nullptr, *btnClose = nullptr;
    int PreviewGuard = -1;

    // The parameter titles worked out again, the lists and rows opened on the main side; PreviewGuard 1.
    db::Status OpenRows();
    // Every data set closed, pending changes saved.
    db::Status CloseRows();

    // The label side shown: 1 main, 2 totals (the text page and the record bar follow it).
    int Side() const { return side_; }
    db::DataSet &SideElements() { return side_ == 2 ? qryTotal : qryNormal; }
    db::DataSet &SideTexts() { return side_ == 2 ? qryTotalText : qryNormalText; }
    grid::GridView *SideGrid() const { return side_ == 2 ? grTotal : grNormal; }
    // Shows a side: pending changes of both sides saved, the other side's twin of the current element
    // chosen, the text list and the record bar following.
    void ChangeSide(int side);
    // The titles the "Параметр" drop-down offers for the current element (BindParamList).
    const labeldata::ParamList *CurrentParamList() const { return paramList_; }
    void BindParamList();
    void RefreshPreview();
    // The mark of the current element on the preview (nothing while the splitter is closed).
    void HighlightCurrentElement();

    void btnClearElementClick();
    void btnTextClick();
    void btnBarEditorClick();
    void btnLogoEditorClick();

private:
    // The parts of the window, built by the constructor in this order.
    void SetUpDataSets();     // the two sides' elements and texts, the bar-code formats and the logos
    void BuildElementPages(); // "Обычная" and "Итоговая": the elements of each side
    void BuildTextPage();     // "Тексты": the side's text elements
    void BuildBarcodePage();  // "Штрихкоды"
    void BuildLogoPage();     // "Логотипы"
    void BuildButtons();      // Сохранить (hidden), Закрыть
    void ConnectPages();      // the buttons, double clicks and page changes
    // An element's field name by its number (the number itself when the reference database has none).
    QString FieldName(const QVariant &num) const;

    std::optional<std::string> ElementBeforePost(db::DataSet &ds);
    // Everything that shows parameter titles read again after a bar-code or logo editor ran.
    void ReloadAfterEditor(db::DataSet &list, int num);
    // The elements' parameter titles recomputed from the lists; the open sides read again.
    db::Status RecomputeParamTexts();
    // A logo title edited on the logo page: the logo editor's checks of a title.
    std::optional<std::string> LogoBeforePost();
    void LogoAfterPost();
    void ShowFailure(const db::Status &status) const;
    void ShowLogoPicture();

    int64_t labelId_, sizeId_;
    int side_ = 1;
    labeldata::ParamLists lists_;
    const labeldata::ParamList *paramList_ = nullptr;
    std::map<int64_t, QString> fieldNames_;     // the reference database's field names by number
    std::optional<std::string> editStartTitle_; // PARAM_TEXT when the element's edit began
    std::unique_ptr<TDataSetGrid> normal_, total_, normalText_, totalText_, bars_, logos_;
};

// Opens the editor on the format `labelId` of size `sizeId`; the changes are stored when it returns.
int ShowLabelDetailForm(int64_t labelId, int64_t sizeId);
