/*
 * A modal product card that edits one product, adds a new one, edits a chosen group through tick
 * boxes, or deletes products without being shown. OpenPLUCard builds it, places the shared data
 * set (dataSet_) on the first id and picks a mode. The constructor builds editors, labels, rows,
 * preview and buttons in order. SetValues and Values move data between the editors and
 * plu::CardValues, and SavePLUCard checks those values with plu::CheckCard before it adds, updates
 * or group-updates. Modified records edits, with loading_ holding it back while SetValues fills
 * the editors. SettleChanges asks to save before any move or close, and Timer delays the first
 * load until the card is visible.
 */
#include "frmPLUCardForm.h"

#include "preview/fraPreviewFrame.h"
#include "preview/unitPreviewHost.h"
#include "sharededitors/frmStringForm.h"
#include "startup/dmMainData.h"
#include "startup/frmMainForm.h"
#include "startup/unitDataSetUtils.h"
#include "startup/unitWindowProgress.h"

#include "core/unitDataServices.h"
#include "lang/numbertext.h"
#include "plu/unitPluCheck.h"
#include "plu/unitSertMask.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Joins the lines of a message box: a lead text, then each problem or detail on its own line.
const QString kLf = QStringLiteral("\n\r");

// The "empty" value of the date editor: shown blank, never a sell-by date.
const QDateTime kNoSale(QDate(1752, 9, 14), QTime(0, 0));

// The card's message texts.
constexpr std::pair<const char *, const char *> kTexts[] = {
    {"IDS_1", "Ошибка №1!!! Пуст список PluIdArray!!!"},
    {"IDS_7", "- не указан Номер PLU;"},
    {"IDS_8", "- не указан Формат этикетки;"},
    {"IDS_9", "- не указан Формат штрихкода;"},
    {"IDS_10", "- значение № основной группы вышло из допустимого диапазона от 0 до 65535;"},
    {"IDS_11", "- значение Цены за кг. вышло из допустимого диапазона от 0 до "},
    {"IDS_12", " - значение Код сертификации должно состоять из 2 букв и 2 цифр;"},
    {"IDS_13", "Невозможно сохранить товар:"},
    {"IDS_14", "Товар с таким Номером PLU уже существует!"},
    {"IDS_61", "Вы уверены что хотите обновить выбранную группу товаров?"},
    {"IDS_62", "Обновление..."},
    {"IDS_116", "Вы уверены что хотите отменить добавление товара?"},
    {"IDS_117", "Вы уверены что хотите удалить выбранную группу товаров?"},
    {"IDS_118", "Вы действительно хотите удалить этот товар?"},
    {"IDS_119", "Удаление..."},
    {"IDS_123", "Товар был изменен!"},
    {"IDS_124", "Сохранить?"},
    {"IDS_147", "Неверный Префикс штрихкода."},
    {"IDS_148", "Значение должно состоять из одной или двух цифр."},
    {"IDS_149", "Неверный Код сертификации."},
    {"IDS_150", "Необходимо ввести 2 буквы и 2 цифры."},
    {"IDS_155", "Значение вышло из допустимого диапазона от 0 до 65535."},
    {"IDS_156", "Значение вышло из допустимого диапазона от 0 до "},
    // Texts the card added.
    {"strUPTIME_RANGE",
     "- значение Срок годности вышло из допустимого диапазона: от 0 до 65535 дн., от 0 до 23 "
     "час., от 0 до 59 мин.;"},
    {"strSALE_RANGE", "- значение Дата реализации должно быть в пределах 2000 - 2099 годов;"},
    {"strSALE_ENTRY", "Дата реализации должна быть в пределах 2000 - 2099 годов."},
    {"strPACK_RANGE", "- значение Вес тары вышло из допустимого диапазона от 0 до "},
    {"strCODE_RANGE", "- значение Код товара вышло из допустимого диапазона от 0 до "},
    {"strPREFIX_RANGE", "- значение Префикс штрихкода вышло из допустимого диапазона от 0 до "},
    {"strVALUE_RANGE", "- значение не помещается в файл весов: "},
    {"strGROUP_UPDATED", "Выбранная группа товаров обновлена."},
    {"strGROUP_FAILED", "Невозможно обновить выбранную группу товаров, ни один товар не изменен:"},
    {"strDELETE_FAILED", "Невозможно удалить выбранные товары, ни один товар не удален:"},
};

// An optional digits pattern becomes the box's validator. For example "\\d{0,8}" accepts an empty
// box or up to eight digits, and an empty pattern leaves any text allowed.
QLineEdit *Edit(QWidget *parent, const char *name, const QString &digits = {}) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAccessibleName(QString::fromLatin1(name));
    if (!digits.isEmpty())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(digits), e));
    return e;
}

QLabel *Label(QWidget *parent, const char *name, const char *text, QWidget *buddy = nullptr) {
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// Group-edit tick boxes start hidden. Only SetGroupLayout shows them, and Ticks counts a hidden
// box as unticked.
QCheckBox *GroupCheck(QWidget *parent, const char *name) {
    auto *c = new QCheckBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setAccessibleName(QString::fromLatin1(name));
    c->hide();
    return c;
}

// The range reaches down to -1, which the special value text shows as blank and SpinValue reads as
// no value. AllowEmpty raises the minimum to 0 once a number is set.
grid::RangeSpinBox *Spin(QWidget *parent, const char *name, int64_t maximum) {
    auto *s = new grid::RangeSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setAccessibleName(QString::fromLatin1(name));
    s->setRange(-1, int(maximum)); // -1: empty (a group edit starts so), until a number is set
    s->setSpecialValueText(QStringLiteral(" "));
    return s;
}

// Whether a shelf-life box may be empty (-1, shown blank): only while no number was set.
void AllowEmpty(QSpinBox *s, bool empty) {
    s->setMinimum(empty ? -1 : 0);
    s->setSpecialValueText(empty ? QStringLiteral(" ") : QString());
}

// A grey box takes the window colour as its base so it looks read-only. Passing false restores the
// application's base colour.
void Grey(QWidget *w, bool grey) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base,
               grey ? w->palette().color(QPalette::Window) : QApplication::palette().color(QPalette::Base));
    w->setPalette(p);
}

// Reads the trimmed text as an integer, for example " 42 " gives 42. An empty or non-numeric text
// gives no value, so the check can tell a missing number from 0.
std::optional<int64_t> NumberOf(const QLineEdit *e) {
    bool ok = false;
    const qlonglong n = e->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<int64_t>(n) : std::nullopt;
}

// Any negative value, the blank -1 state, reads as no value.
std::optional<int64_t> SpinValue(const QSpinBox *s) {
    return s->value() < 0 ? std::nullopt : std::optional<int64_t>(s->value());
}

QString Text(const std::string &utf8) {
    return QString::fromStdString(utf8);
}

// Accepts what is, or can still grow into, a match of the mask.
class TMaskValidator : public QValidator {
public:
    TMaskValidator(const QRegularExpression *mask, QObject *parent) : QValidator(parent), mask_(mask) {}
    // An invalid or empty mask accepts any text. Otherwise a partial match is accepted too, so a
    // code being typed is not refused before it is complete.
    State validate(QString &input, int &) const override {
        if (!mask_->isValid() || mask_->pattern().isEmpty())
            return Acceptable;
        const auto m = mask_->match(input, 0, QRegularExpression::PartialPreferCompleteMatch);
        return m.hasMatch() || m.hasPartialMatch() ? Acceptable : Invalid;
    }

private:
    // Points at the card's sertMask_, so a later SetSertMask takes effect without a new validator.
    const QRegularExpression *mask_;
};

} // namespace

// The order matters: editors exist before the labels that name them as buddies, the rows lay both
// out, and the preview frame is placed beside gbProductCard once that group exists.
TPLUCardForm::TPLUCardForm(QWidget *parent) : TSimpleForm(QStringLiteral("TPLUCardForm"), parent) {
    setWindowTitle(QStringLiteral("Редактор товара"));
    resize(920, 600);
    // Every message id is registered with its default text, so Msg and Text find it by id.
    for (const auto &[id, text] : kTexts)
        siLangRT.Add(QString::fromLatin1(id), QString::fromUtf8(text));

    auto *main = new QVBoxLayout(panMain);
    main->setContentsMargins(4, 4, 4, 4);
    splPreview = new QSplitter(Qt::Horizontal, panMain);
    main->addWidget(splPreview, 1);
    pbUpdate = new QProgressBar(panMain);
    pbUpdate->setObjectName(QStringLiteral("pbUpdate"));
    pbUpdate->hide();
    main->addWidget(pbUpdate);

    BuildCardEditors();
    BuildCardLabels();
    LayOutCardRows();

    PreviewFrame = PlacePreviewFrame(splPreview, gbProductCard);
    PreviewFrame->chbEtalon->hide();

    BuildButtons();
    ConnectEditors();

    // The host draws the first product of PluIdArray, or PLU 0 when the array is empty.
    Preview = new TPreviewHost(this, splPreview, PreviewFrame, QStringLiteral("splPLUCard"), [this] {
        RenderLabelPreview(PreviewFrame, 0, PluIdArray.empty() ? 0 : PluIdArray.front(), ckUser);
    });
    // The card draws once it shows its product (Timer); the host's own first drawing is not needed.
    Preview->tmrPreview->stop();

    // The constructor already sets the price validator. OpenPLUCard sets it again after the format
    // lists load.
    SetPriceFormat();
    FormCreate();
}

void TPLUCardForm::BuildCardEditors() {
    gbProductCard = new QGroupBox(QStringLiteral("Товар"), splPreview);
    gbProductCard->setObjectName(QStringLiteral("gbProductCard"));
    QWidget *g = gbProductCard;
    const QFont style = Style();

    tePLU = Edit(g, "tePLU", QStringLiteral("\\d{0,8}"));
    chbCenter = new QCheckBox(g);
    chbCenter->setObjectName(QStringLiteral("chbCenter"));
    chbCenter->setAccessibleName(QStringLiteral("chbCenter"));
    teName = Edit(g, "teName");
    teCont = Edit(g, "teCont");
    teAdvert = Edit(g, "teAdvert");
    // These three show only the display form of their text. Only the ... buttons change them,
    // through EditText.
    for (QLineEdit *e : {teName, teCont, teAdvert}) {
        e->setReadOnly(true);
        e->setFont(style);
    }
    auto textButton = [g](const char *name) {
        auto *b = new QPushButton(QStringLiteral("..."), g);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(QString::fromLatin1(name));
        b->setFixedWidth(28);
        return b;
    };
    btnMessage1 = textButton("btnMessage1");
    btnMessage2 = textButton("btnMessage2");
    btnMessage3 = textButton("btnMessage3");
    meCodeNum = Edit(g, "meCodeNum", QStringLiteral("\\d{0,8}"));
    ceGroup = Edit(g, "ceGroup", QStringLiteral("\\d{0,10}"));
    cePrice = Edit(g, "cePrice");
    meSert = Edit(g, "meSert");
    meSert->setFont(style);
    meSert->setMaxLength(4);
    // The mask is checked while typing by TMaskValidator and on leaving the box by
    // meSertPropertiesValidate.
    meSert->setValidator(new TMaskValidator(&sertMask_, meSert));
    deSale = new QDateTimeEdit(g);
    deSale->setObjectName(QStringLiteral("deSale"));
    deSale->setAccessibleName(QStringLiteral("deSale"));
    deSale->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // The lowest allowed value is kNoSale, which the special text shows blank, so clearing the
    // date means setting the minimum.
    deSale->setDateTimeRange(kNoSale, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    deSale->setSpecialValueText(QStringLiteral(" "));
    deSale->setCalendarPopup(true);
    btnSaleClear = new QToolButton(g);
    btnSaleClear->setObjectName(QStringLiteral("btnSaleClear"));
    btnSaleClear->setText(QStringLiteral("Очистить"));
    btnSaleNow = new QToolButton(g);
    btnSaleNow->setObjectName(QStringLiteral("btnSaleNow"));
    btnSaleNow->setText(QStringLiteral("Сейчас"));
    // The bounds are those the scale files hold, the ones the save checks.
    sedUpTimeDay = Spin(g, "sedUpTimeDay", plu::kMaxShelfDays);
    sedUpTimeHour = Spin(g, "sedUpTimeHour", plu::kMaxShelfHours);
    sedUpTimeMin = Spin(g, "sedUpTimeMin", plu::kMaxShelfMinutes);
    mePack = Edit(g, "mePack", QStringLiteral("\\d{0,5}"));
    lcbLabel = MakeNumberedList(g, "lcbLabel");
    lcbBar = MakeNumberedList(g, "lcbBar");
    mePr = Edit(g, "mePr", QStringLiteral("\\d{0,2}"));
    me1C = Edit(g, "me1C");
    me1C->setMaxLength(50);
    // Read-only and grey in every working mode except 1000, where ApplyWorkMode unlocks it.
    me1C->setReadOnly(true);
    Grey(me1C, true);
}

void TPLUCardForm::BuildCardLabels() {
    QWidget *g = gbProductCard;
    chbChbCenter = GroupCheck(g, "chbChbCenter");
    chbGroup = GroupCheck(g, "chbGroup");
    chbPrice = GroupCheck(g, "chbPrice");
    chbSert = GroupCheck(g, "chbSert");
    chbSale = GroupCheck(g, "chbSale");
    chbUpTime = GroupCheck(g, "chbUpTime");
    chbPack = GroupCheck(g, "chbPack");
    chbLabel = GroupCheck(g, "chbLabel");
    chbBarcode = GroupCheck(g, "chbBarcode");
    chbPr = GroupCheck(g, "chbPr");

    labPLU = Label(g, "labPLU", "Номер PLU:", tePLU);
    labCenter = Label(g, "labCenter", "Центровка:", chbCenter);
    labName = Label(g, "labName", "Наименование:", teName);
    labCont = Label(g, "labCont", "Состав товара:", teCont);
    labCodeNum = Label(g, "labCodeNum", "Код товара:", meCodeNum);
    labGroup = Label(g, "labGroup", "№ основной группы:", ceGroup);
    labPrice = Label(g, "labPrice", "Цена за кг.:", cePrice);
    labSert = Label(g, "labSert", "Код сертификации:", meSert);
    labSale = Label(g, "labSale", "Дата реализации:", deSale);
    labUpTime = Label(g, "labUpTime", "Срок годности:", sedUpTimeDay);
    labDay = Label(g, "labDay", "дн.");
    labHour = Label(g, "labHour", "час.");
    labMin = Label(g, "labMin", "мин.");
    labPack = Label(g, "labPack", "Масса тары (г.):", mePack);
    labLabel = Label(g, "labLabel", "№ формата этикетки:", lcbLabel);
    labBarcode = Label(g, "labBarcode", "№ формата штрихкода:", lcbBar);
    labPr = Label(g, "labPr", "Префикс штрихкода:", mePr);
    labAdvert = Label(g, "labAdvert", "Информационное сообщение:", teAdvert);
    lab1C = Label(g, "lab1C", "Код 1C:", me1C);
}

void TPLUCardForm::LayOutCardRows() {
    auto *grid = new QGridLayout(gbProductCard);
    // Tab follows the rows as they are read: top to bottom, each from its group-edit box on the left
    // to its last editor on the right.
    QList<QWidget *> tabOrder;
    // Column 0 holds the group tick box, column 1 the label, column 2 the editors in a horizontal
    // box. Labels and buttons keep their size while editors stretch, and labels never take focus.
    auto row = [grid, &tabOrder](int r, QCheckBox *box, QLabel *label,
                                 std::initializer_list<QWidget *> editors) {
        if (box) {
            grid->addWidget(box, r, 0);
            tabOrder << box;
        }
        grid->addWidget(label, r, 1);
        auto *h = new QHBoxLayout;
        for (QWidget *w : editors) {
            h->addWidget(w, qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ? 0 : 1);
            if (!qobject_cast<QLabel *>(w))
                tabOrder << w;
        }
        grid->addLayout(h, r, 2);
    };
    row(0, nullptr, labPLU, {tePLU});
    row(1, chbChbCenter, labCenter, {chbCenter});
    row(2, nullptr, labName, {teName, btnMessage1});
    row(3, nullptr, labCont, {teCont, btnMessage2});
    row(4, nullptr, labCodeNum, {meCodeNum});
    row(5, chbGroup, labGroup, {ceGroup});
    row(6, chbPrice, labPrice, {cePrice});
    row(7, chbSert, labSert, {meSert});
    row(8, chbSale, labSale, {deSale, btnSaleClear, btnSaleNow});
    row(9, chbUpTime, labUpTime, {sedUpTimeDay, labDay, sedUpTimeHour, labHour, sedUpTimeMin, labMin});
    row(10, chbPack, labPack, {mePack});
    row(11, chbLabel, labLabel, {lcbLabel});
    row(12, chbBarcode, labBarcode, {lcbBar});
    row(13, chbPr, labPr, {mePr});
    row(14, nullptr, labAdvert, {teAdvert, btnMessage3});
    row(15, nullptr, lab1C, {me1C});
    grid->setRowStretch(16, 1);
    // Chains the collected widgets so Tab walks them in the order the rows added them.
    for (int i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void TPLUCardForm::BuildButtons() {
    QBoxLayout *buttons = ButtonRow();
    btnSave = AddButton("btnSave", "Сохранить");
    btnDelete = AddButton("btnDelete", "Удалить");
    btnPrevProd = AddButton("btnPrevProd", "< Предыдущий товар");
    btnNextProd = AddButton("btnNextProd", "Следующий товар >");
    buttons->addStretch(1);
    btnBack = AddButton("btnBack", "Вернуться");

    // A 100 ms timer that OpenPLUCard starts for add and edit; TimerTimer stops it at the first
    // tick that finds the card visible.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, &TPLUCardForm::TimerTimer);

    connect(btnSave, &QPushButton::clicked, this, &TPLUCardForm::btnSaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &TPLUCardForm::btnDeleteClick);
    connect(btnPrevProd, &QPushButton::clicked, this, &TPLUCardForm::btnPrevProdClick);
    connect(btnNextProd, &QPushButton::clicked, this, &TPLUCardForm::btnNextProdClick);
    // Back closes with result 2. It passes through done, so unsaved changes are settled first.
    connect(btnBack, &QPushButton::clicked, this, [this] { done(2); });
    connect(btnMessage1, &QPushButton::clicked, this, &TPLUCardForm::btnMessage1Click);
    connect(btnMessage2, &QPushButton::clicked, this, &TPLUCardForm::btnMessage2Click);
    connect(btnMessage3, &QPushButton::clicked, this, &TPLUCardForm::btnMessage3Click);
    connect(btnSaleClear, &QToolButton::clicked, this, [this] { SetEmptySale(); });
    connect(btnSaleNow, &QToolButton::clicked, this,
            [this] { deSale->setDateTime(QDateTime::currentDateTime()); });
}

void TPLUCardForm::ConnectEditors() {
    // Every data control marks the product changed, the centring box included.
    for (QLineEdit *e :
         {tePLU, teName, teCont, meCodeNum, ceGroup, cePrice, meSert, mePack, mePr, teAdvert, me1C})
        connect(e, &QLineEdit::textChanged, this, &TPLUCardForm::IsEditChange);
    // The partially checked state means no centring value, in a group edit or a product without
    // one. Once the operator picks checked or unchecked, tristate is turned off and the partial
    // state cannot be clicked back.
    connect(chbCenter, &QCheckBox::stateChanged, this, [this](int state) {
        if (state != Qt::PartiallyChecked)
            chbCenter->setTristate(false);
        IsEditChange();
    });
    connect(deSale, &QDateTimeEdit::dateTimeChanged, this, &TPLUCardForm::IsEditChange);
    for (grid::RangeSpinBox *s : {sedUpTimeDay, sedUpTimeHour, sedUpTimeMin}) {
        // The first number set in an empty box raises its minimum to 0, so the blank state is gone
        // from then on.
        connect(s, &QSpinBox::valueChanged, this, [this, s](int value) {
            if (value >= 0 && s->minimum() < 0)
                AllowEmpty(s, false); // once a number is set, the arrows never make it empty again
            IsEditChange();
        });
        // A typed value beyond the box range raises the range error for that box.
        connect(s, &grid::RangeSpinBox::OutOfRange, this, [this, s] { sedUpTimePropertiesValidate(s); });
    }
    // An empty sell-by date holds the editor's "no date" value; its calendar opens at today's month. The
    // calendar is made when it first drops down.
    deSale->installEventFilter(this);
    for (QComboBox *c : {lcbLabel, lcbBar})
        connect(c, &QComboBox::currentIndexChanged, this, &TPLUCardForm::IsEditChange);
    // Forces the code to upper case as it is typed. setText clears the modified flag, so it is set
    // again, and the cursor goes back where it was.
    connect(meSert, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = meSert->cursorPosition();
            meSert->setText(upper);
            meSert->setModified(true); // typed all the same: the check on leaving runs
            meSert->setCursorPosition(cursor);
        }
    });
    // These checks run when a box is left, and most of them only if its text was changed by the
    // operator.
    connect(mePr, &QLineEdit::editingFinished, this, &TPLUCardForm::mePrPropertiesValidate);
    connect(meSert, &QLineEdit::editingFinished, this, &TPLUCardForm::meSertPropertiesValidate);
    connect(ceGroup, &QLineEdit::editingFinished, this, &TPLUCardForm::ceGroupPropertiesValidate);
    connect(cePrice, &QLineEdit::editingFinished, this, &TPLUCardForm::cePricePropertiesValidate);
    connect(deSale, &QDateTimeEdit::editingFinished, this, &TPLUCardForm::deSalePropertiesValidate);
}

TPLUCardForm::~TPLUCardForm() = default;

// The array follows the order of plu::GroupBox, so the enum value indexes its tick box directly.
QCheckBox *TPLUCardForm::GroupBoxOf(plu::GroupBox box) const {
    const std::array<QCheckBox *, plu::kGroupBoxCount> boxes{
        chbChbCenter, chbGroup, chbPrice, chbSert, chbSale, chbUpTime, chbPack, chbLabel, chbBarcode, chbPr};
    return boxes[size_t(box)];
}

// Only visible, ticked boxes count, so outside a group edit every tick is false.
plu::GroupTicks TPLUCardForm::Ticks() const {
    plu::GroupTicks ticks{};
    for (size_t b = 0; b < plu::kGroupBoxCount; ++b) {
        QCheckBox *box = GroupBoxOf(plu::GroupBox(b));
        ticks[b] = !box->isHidden() && box->isChecked();
    }
    return ticks;
}

// The pattern comes from plu::SertMaskPattern. A pattern that fails to compile is replaced by an
// empty expression, which both checks treat as no mask.
void TPLUCardForm::SetSertMask(const QString &mask) {
    sertMask_ = QRegularExpression(QString::fromStdString(plu::SertMaskPattern(mask.toStdString())),
                                   QRegularExpression::UseUnicodePropertiesOption);
    if (!sertMask_.isValid())
        sertMask_ = QRegularExpression();
}

// The old validator is deleted before the new one is set. The pattern is anchored at both ends, so
// the whole text must fit the number of decimals.
void TPLUCardForm::SetPriceFormat() {
    const int decimals = std::max(0, SystemSettings.PRICEdecimal);
    delete cePrice->validator();
    cePrice->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^") + lang::FixedPattern(decimals, 9) + QStringLiteral("$")),
        cePrice));
}

// The largest price as text with the current decimals, appended to the range messages.
QString TPLUCardForm::PriceBoundText() const {
    return lang::FixedText(plu::kMaxPriceUnits, std::max(0, SystemSettings.PRICEdecimal));
}

// Fills the label and barcode format lists. A read failure is shown and the list is filled with
// whatever items were read. Signals are blocked so a refill does not mark the product changed.
void TPLUCardForm::LoadFormatLists() {
    TMainData *data = TMainData::Instance();
    for (auto [combo, read] : {std::pair{lcbLabel, &plu::qryLabel}, std::pair{lcbBar, &plu::qryBar}}) {
        std::vector<plu::FormatItem> items;
        if (db::Status s = read(data->BaseConnect, items); !s.ok())
            ShowFailure(QString(), s);
        const QSignalBlocker quiet(combo);
        QList<std::pair<qlonglong, QString>> rows;
        for (const plu::FormatItem &item : items)
            rows.append({item.num, Text(item.title)});
        FillNumberedList(combo, rows);
    }
}

void TPLUCardForm::SetEmptySale() {
    deSale->setDateTime(kNoSale);
}

// Any value at or below kNoSale means no sell-by date, otherwise the date and time are copied
// field by field.
std::optional<db::DateTime> TPLUCardForm::SaleValue() const {
    const QDateTime dt = deSale->dateTime();
    if (dt <= kNoSale)
        return std::nullopt;
    return db::DateTime{dt.date().year(), dt.date().month(),  dt.date().day(),
                        dt.time().hour(), dt.time().minute(), dt.time().second()};
}

// A partially checked centring box leaves center unset.
plu::CardValues TPLUCardForm::Values() const {
    plu::CardValues v;
    switch (chbCenter->checkState()) {
    case Qt::Checked:
        v.center = 1;
        break;
    case Qt::Unchecked:
        v.center = 0;
        break;
    default:
        break;
    }
    v.pluNum = NumberOf(tePLU);
    v.codeNum = NumberOf(meCodeNum);
    v.mainGroup = NumberOf(ceGroup);
    v.price = lang::ParseFixed(cePrice->text(), std::max(0, SystemSettings.PRICEdecimal));
    // Tells a price that was typed but could not be read from an empty box, which leaves the price
    // merely missing.
    v.priceUnreadable = !v.price && !cePrice->text().trimmed().isEmpty();
    v.sertCode = meSert->text().toStdString();
    v.saleDate = SaleValue();
    v.upDays = SpinValue(sedUpTimeDay);
    v.upHours = SpinValue(sedUpTimeHour);
    v.upMinutes = SpinValue(sedUpTimeMin);
    v.nameWatch = teName->text().toStdString();
    v.contWatch = teCont->text().toStdString();
    v.nameScale = NameScale;
    v.contScale = ContScale;
    // Working mode 2000 returns here, so the hidden editors are never read.
    if (WorkMode == 2000) {
        // What this mode hides keeps what was stored.
        v.pack = loaded_.pack;
        v.labelFmt = loaded_.labelFmt;
        v.barFmt = loaded_.barFmt;
        v.barPrefix = loaded_.barPrefix;
        v.advertWatch = loaded_.advertWatch;
        v.advertScale = loaded_.advertScale;
        v.oneCCode = loaded_.oneCCode;
        return v;
    }
    v.pack = NumberOf(mePack);
    if (lcbLabel->currentIndex() >= 0)
        v.labelFmt = lcbLabel->currentData(Qt::UserRole).toInt();
    if (lcbBar->currentIndex() >= 0)
        v.barFmt = lcbBar->currentData(Qt::UserRole).toInt();
    v.barPrefix = NumberOf(mePr);
    v.advertWatch = teAdvert->text().toStdString();
    v.advertScale = AdvertScale;
    v.oneCCode = me1C->text().toStdString();
    return v;
}

// loading_ holds back IsEditChange while the editors are filled. loaded_ keeps the values for the
// fields working mode 2000 hides. The modified flags are cleared so the on-leave checks only react
// to the operator's own edits.
void TPLUCardForm::SetValues(const plu::CardValues &v) {
    loading_ = true;
    loaded_ = v;
    chbCenter->setTristate(!v.center);
    chbCenter->setCheckState(!v.center ? Qt::PartiallyChecked
                                       : (*v.center == 1 ? Qt::Checked : Qt::Unchecked));
    auto number = [](QLineEdit *e, const std::optional<int64_t> &n) {
        e->setText(n ? QString::number(*n) : QString());
    };
    number(tePLU, v.pluNum);
    number(meCodeNum, v.codeNum);
    number(ceGroup, v.mainGroup);
    const int decimals = std::max(0, SystemSettings.PRICEdecimal);
    cePrice->setText(v.price ? lang::FixedText(*v.price, decimals) : QString());
    meSert->setText(Text(v.sertCode));
    if (v.saleDate)
        deSale->setDateTime(QDateTime(QDate(v.saleDate->year, v.saleDate->month, v.saleDate->day),
                                      QTime(v.saleDate->hour, v.saleDate->minute, v.saleDate->second)));
    else
        SetEmptySale();
    for (auto [spin, n] : {std::pair{sedUpTimeDay, v.upDays}, std::pair{sedUpTimeHour, v.upHours},
                           std::pair{sedUpTimeMin, v.upMinutes}}) {
        AllowEmpty(spin, !n);
        // A stored value is shown within the box's range: a negative one as 0, one above the
        // maximum as the maximum.
        spin->setValue(n ? int(std::clamp<int64_t>(*n, 0, spin->maximum())) : -1);
    }
    number(mePack, v.pack);
    // A format number missing from the list gives index -1, an empty selection, which Values then
    // leaves unset.
    lcbLabel->setCurrentIndex(v.labelFmt ? lcbLabel->findData(*v.labelFmt, Qt::UserRole) : -1);
    lcbBar->setCurrentIndex(v.barFmt ? lcbBar->findData(*v.barFmt, Qt::UserRole) : -1);
    number(mePr, v.barPrefix);
    teName->setText(Text(v.nameWatch));
    teCont->setText(Text(v.contWatch));
    teAdvert->setText(Text(v.advertWatch));
    me1C->setText(Text(v.oneCCode));
    NameScale = v.nameScale;
    ContScale = v.contScale;
    AdvertScale = v.advertScale;
    for (QLineEdit *e : {tePLU, meCodeNum, ceGroup, cePrice, meSert, mePack, mePr, me1C})
        e->setModified(false);
    loading_ = false;
}

// Group edit: the number and product code are locked, the text buttons and delete are off, and the
// tick boxes of this working mode are shown unticked. The editors start empty, and Modified is
// cleared so an untouched group card closes without a question.
void TPLUCardForm::SetGroupLayout() {
    for (QLineEdit *e : {tePLU, meCodeNum}) {
        e->setReadOnly(true);
        Grey(e, true);
    }
    for (QLineEdit *e : {teName, teCont, teAdvert})
        Grey(e, true);
    for (QPushButton *b : {btnDelete, btnMessage1, btnMessage2, btnMessage3})
        b->setEnabled(false);
    std::vector<plu::GroupBox> shown{plu::gbCenter, plu::gbGroup, plu::gbPrice,
                                     plu::gbSert,   plu::gbSale,  plu::gbUpTime};
    if (WorkMode != 2000)
        shown.insert(shown.end(), {plu::gbPack, plu::gbLabel, plu::gbBarcode, plu::gbPr});
    for (plu::GroupBox b : shown) {
        GroupBoxOf(b)->setVisible(true);
        GroupBoxOf(b)->setChecked(false);
    }
    SetValues(plu::CardValues{});
    Modified = false;
}

// Mode 2000 hides the pack, format, prefix, advert and 1C rows. Mode 1000 keeps the card on one
// product, locks the PLU number and unlocks the 1C code.
void TPLUCardForm::ApplyWorkMode() {
    if (WorkMode == 2000) {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 mePack, lcbLabel, lcbBar, mePr, teAdvert, me1C, labPack, labLabel, labBarcode, labPr,
                 labAdvert, lab1C, btnMessage3, chbPack, chbLabel, chbBarcode, chbPr})
            w->hide();
    } else if (WorkMode == 1000) {
        for (QPushButton *b : {btnDelete, btnPrevProd, btnNextProd})
            b->setEnabled(false);
        tePLU->setReadOnly(true);
        Grey(tePLU, true);
        me1C->setReadOnly(false);
        Grey(me1C, false);
    }
}

// Edit mode loads a stored product and add mode builds a new one. A failure is shown and the
// editors are still filled with whatever values holds. Any other mode leaves the editors as they
// are.
void TPLUCardForm::LoadPLUCard(int mode, int64_t pluId) {
    TMainData *data = TMainData::Instance();
    plu::CardValues values;
    db::Status s;
    if (mode == plu::pcmEdit) {
        bool found = false;
        s = plu::LoadCard(data->BaseConnect, pluId, values, found);
    } else if (mode == plu::pcmAdd) {
        s = plu::NewCard(data->BaseConnect, WorkMode, SystemSettings.PLUinsert, values, DataModuleTexts());
    } else {
        return;
    }
    if (!s.ok())
        ShowFailure(QString(), s);
    SetValues(values);
}

// number is the 1-based row position. With 5 rows, RecNo 0 gives 1, so Previous is off and Next
// on; RecNo 4 gives 5, so Next is off.
void TPLUCardForm::UpdateNavButtons(int mode) {
    if (mode == plu::pcmGroupEdit || mode == plu::pcmAdd || !dataSet_) {
        btnNextProd->setEnabled(false);
        btnPrevProd->setEnabled(false);
        return;
    }
    const int number = dataSet_->RecNo() + 1;
    btnNextProd->setEnabled(number != dataSet_->RecordCount());
    btnPrevProd->setEnabled(number > 1);
}

void TPLUCardForm::RefreshPreview() {
    Preview->RefreshPreview();
}

// Shows the data set's current row in edit mode. With no data set, no rows or no current row, the
// card closes with result 2.
void TPLUCardForm::ShowCurrentProduct() {
    PluIdArray.assign(1, 0);
    if (!dataSet_ || dataSet_->IsEmpty() || !dataSet_->HasCurrentRow()) {
        Modified = false;
        done(2);
        return;
    }
    PluIdArray[0] = dataSet_->Get("PLU_ID").AsInt64();
    CardMode = plu::pcmEdit;
    LoadPLUCard(plu::pcmEdit, PluIdArray[0]);
    Modified = false;
    UpdateNavButtons(CardMode);
    repaint();
    RefreshPreview();
}

// Fills of the editors by SetValues do not count as changes.
void TPLUCardForm::IsEditChange() {
    if (!loading_)
        Modified = true;
}

// Each tick returns until the card is visible, then loads once: add mode only draws the preview,
// edit mode loads the current product.
void TPLUCardForm::TimerTimer() {
    if (!isVisible())
        return;
    Timer->stop();
    if (CardMode == plu::pcmAdd)
        RefreshPreview();
    else if (CardMode == plu::pcmEdit)
        ShowCurrentProduct();
}

// A box holding an out-of-range entry is restored, the error is shown and the caller stops.
// Otherwise the typed text is taken as the value, even before the box loses focus.
bool TPLUCardForm::TakeTypedShelfLife() {
    for (grid::RangeSpinBox *spin : {sedUpTimeDay, sedUpTimeHour, sedUpTimeMin}) {
        if (spin->HoldsOutOfRange()) {
            spin->Restore();
            sedUpTimePropertiesValidate(spin);
            return false;
        }
        spin->interpretText(); // what is typed counts, also before the box is left
    }
    return true;
}

// Nothing to ask when unchanged. Yes saves and goes on only if the save succeeds, No drops the
// changes, and Cancel or closing the question keeps the card where it is.
bool TPLUCardForm::SettleChanges() {
    if (!TakeTypedShelfLife())
        return false;
    if (!Modified)
        return true;
    switch (siLangRT.Confirm(Msg("IDS_123") + kLf + Msg("IDS_124"), dialogs::Buttons::YesNoCancel)) {
    case dialogs::Answer::Yes:
        return SavePLUCard(CardMode, PluIdArray);
    case dialogs::Answer::No:
        Modified = false;
        return true;
    default:
        return false;
    }
}

void TPLUCardForm::ShowFailure(const QString &lead, const db::Status &status) const {
    const QString message = DatabaseFailureMessage(status);
    siLangRT.Error(lead.isEmpty() ? message : lead + kLf + message);
}

// A failed move is shown, and the card still reloads whatever row is current afterwards.
void TPLUCardForm::MoveTo(int step) {
    if (!dataSet_ || !SettleChanges())
        return;
    const db::Status s = step > 0 ? dataSet_->Next() : dataSet_->Prior();
    if (!s.ok())
        ShowFailure(QString(), s);
    ShowCurrentProduct();
}

void TPLUCardForm::btnNextProdClick() {
    MoveTo(1);
}

void TPLUCardForm::btnPrevProdClick() {
    MoveTo(-1);
}

// Every way of closing passes here, so an unsaved card always gets the save question first.
void TPLUCardForm::done(int result) {
    if (!SettleChanges())
        return;
    Timer->stop();
    TSimpleForm::done(result);
}

// After a group save the card stays as it is, since it has no single product to reload.
void TPLUCardForm::btnSaveClick() {
    if (SavePLUCard(CardMode, PluIdArray) && CardMode != plu::pcmGroupEdit)
        ShowCurrentProduct();
}

// After a delete the card moves to the row now current, or closes if none is left.
void TPLUCardForm::btnDeleteClick() {
    if (DeletePLUs(CardMode, PluIdArray, nullptr))
        ShowCurrentProduct();
}

// In add mode, confirming only abandons the new product and touches no data. One id is deleted by
// cmdDeletePLU, several by DeletePlus with the given progress or a silent one. The data set is
// requeried on PLU_ID even after a failure.
bool TPLUCardForm::DeletePLUs(int mode, const TPluIdArray &ids, core::Progress *progress) {
    QString question;
    if (mode == plu::pcmAdd)
        question = Msg("IDS_116");
    else if (mode == plu::pcmEdit || mode == plu::pcmDelete)
        question = Msg(ids.size() == 1 ? "IDS_118" : "IDS_117");
    else
        return false;
    if (siLangRT.Confirm(question) != dialogs::Answer::Yes)
        return false;
    if (mode == plu::pcmAdd) {
        CardMode = plu::pcmEdit;
        Modified = false;
        return true;
    }
    TMainData *data = TMainData::Instance();
    db::Status s;
    if (ids.size() == 1) {
        s = core::cmdDeletePLU(data->BaseConnect, ids.front());
    } else {
        core::NoProgress none;
        s = plu::DeletePlus(data->BaseConnect, ids, progress ? *progress : none,
                            Msg("IDS_119").toStdString());
    }
    if (!s.ok())
        ShowFailure(ids.size() == 1 ? QString() : Msg("strDELETE_FAILED"), s);
    if (dataSet_) {
        if (db::Status r = RequeryKeepPosition(*dataSet_, "PLU_ID"); !r.ok())
            ShowFailure(QString(), r);
    }
    return s.ok();
}

// Only add, edit and group edit save. Typed shelf life is taken first, then the values are checked
// against the mode, working mode, price decimals and ticks before any write.
bool TPLUCardForm::SavePLUCard(int mode, TPluIdArray &ids) {
    if (mode != plu::pcmAdd && mode != plu::pcmEdit && mode != plu::pcmGroupEdit)
        return false;
    if (!TakeTypedShelfLife())
        return false;
    const plu::CardValues values = Values();
    plu::CheckRules rules;
    rules.mode = mode;
    rules.workMode = WorkMode;
    rules.priceDecimal = SystemSettings.PRICEdecimal;
    rules.ticks = Ticks();
    rules.decimalSeparator = QString(lang::DecimalSeparator()).toStdString();
    const std::vector<plu::Problem> problems = plu::CheckCard(values, rules);
    if (!problems.empty()) {
        QString text = Msg("IDS_13");
        // Each problem line is its message plus its bound, for example the price range text
        // followed by PriceBoundText's value.
        for (const plu::Problem &p : problems)
            text += kLf + Msg(p.id.c_str()) + Text(p.bound);
        siLangRT.Error(text);
        return false;
    }

    TMainData *data = TMainData::Instance();
    db::Connection &conn = data->BaseConnect;
    const core::PluValues row = plu::RowOf(values, plu::ShelfUnitsOf(DataModuleTexts()));

    if (mode == plu::pcmAdd || mode == plu::pcmEdit) {
        bool taken = false;
        // The product's own id is left out of the duplicate-number check. A new product passes 0.
        const int64_t ownId = mode == plu::pcmAdd ? 0 : (ids.empty() ? 0 : ids.front());
        if (db::Status s = core::IsTitleTaken(conn, core::tkPlu, ownId, "", row.pluNum, taken); !s.ok()) {
            ShowFailure(Msg("IDS_13"), s);
            return false;
        }
        if (taken) {
            siLangRT.Error(Msg("IDS_14"));
            return false;
        }
    }

    if (mode == plu::pcmAdd) {
        int64_t id = 0;
        if (db::Status s = plu::AddPlu(conn, row, id); !s.ok()) {
            ShowFailure(Msg("IDS_13"), s);
            return false;
        }
        // ids now holds the new product's id. The data set is reopened and placed on it, and the
        // card turns to edit mode.
        ids.assign(1, id);
        if (dataSet_) {
            if (db::Status s = ReopenDataSet(*dataSet_); !s.ok())
                ShowFailure(QString(), s);
            dataSet_->Locate({"PLU_ID"}, {db::Value(id)});
        }
        CardMode = plu::pcmEdit;
        Modified = false;
        return true;
    }
    if (mode == plu::pcmEdit) {
        if (db::Status s = plu::cmdUpdatePLU(conn, ids.empty() ? 0 : ids.front(), row); !s.ok()) {
            ShowFailure(Msg("IDS_13"), s);
            return false;
        }
        Modified = false;
        return true;
    }

    // Group edit asks first. Then the progress runs in pbUpdate and the update uses the ticks to
    // choose the fields it writes.
    if (siLangRT.Confirm(Msg("IDS_61")) != dialogs::Answer::Yes)
        return false;
    TWindowProgress progress(nullptr, pbUpdate, &siLangRT, TWindowProgress::BarText::kCaption);
    const db::Status s =
        plu::UpdatePluGroup(conn, ids, row, rules.ticks, progress, Msg("IDS_62").toStdString());
    if (!s.ok()) {
        ShowFailure(Msg("strGROUP_FAILED"), s);
        return false;
    }
    Modified = false;
    siLangRT.Information(Msg("strGROUP_UPDATED"));
    return true;
}

// The text is edited in its scale form. The product counts as changed only when that form differs
// afterwards, even if the shown text stays the same.
void TPLUCardForm::EditText(std::string &scale, QLineEdit *box, int maxLength) {
    const std::string before = scale;
    QString display;
    EditScaleText(scale, box->text(), maxLength, false, display);
    box->setText(display);
    if (scale != before)
        IsEditChange(); // a new font alone changes the product too
}

void TPLUCardForm::btnMessage1Click() {
    EditText(NameScale, teName, 250);
}

void TPLUCardForm::btnMessage2Click() {
    EditText(ContScale, teCont, 1000);
}

void TPLUCardForm::btnMessage3Click() {
    EditText(AdvertScale, teAdvert, 400);
}

// Runs only after the operator edits the box. An empty prefix is reported, and the text is left as
// typed.
void TPLUCardForm::mePrPropertiesValidate() {
    if (!mePr->isModified())
        return;
    if (mePr->text().isEmpty())
        siLangRT.Error(Msg("IDS_147") + kLf + Msg("IDS_148"));
}

void TPLUCardForm::meSertPropertiesValidate() {
    // With no usable mask there is nothing to check.
    if (!meSert->isModified() || !sertMask_.isValid() || sertMask_.pattern().isEmpty())
        return;
    if (!sertMask_.match(meSert->text()).hasMatch())
        siLangRT.Error(Msg("IDS_149") + kLf + Msg("IDS_150"));
}

void TPLUCardForm::ceGroupPropertiesValidate() {
    if (!ceGroup->isModified())
        return;
    // An empty or unreadable box counts as 0 here, so only a number above kMaxMainGroup is
    // reported.
    if (NumberOf(ceGroup).value_or(0) > plu::kMaxMainGroup)
        siLangRT.Error(Msg("IDS_155"));
}

void TPLUCardForm::cePricePropertiesValidate() {
    if (!cePrice->isModified())
        return;
    // Values parses the price with the current decimals, so the check matches what the save would
    // check.
    const plu::CardValues v = Values();
    if (v.priceUnreadable || v.price.value_or(0) > plu::kMaxPriceUnits)
        siLangRT.Error(Msg("IDS_156") + PriceBoundText());
}

void TPLUCardForm::sedUpTimePropertiesValidate(QSpinBox *editor) {
    // The message is the range text followed by this box's own maximum.
    siLangRT.Error(Msg("IDS_156") + QString::number(editor->maximum()));
}

// The calendar is watched only from the first mouse press or key press in the date box. When it is
// shown with no sell-by date set, it opens on the current month.
bool TPLUCardForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == deSale && !calendarWatched_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        calendarWatched_ = true;
        deSale->calendarWidget()->installEventFilter(this);
    }
    if (event->type() == QEvent::Show && calendarWatched_ && watched == deSale->calendarWidget() &&
        !SaleValue()) {
        const QDate today = QDate::currentDate();
        deSale->calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return TSimpleForm::eventFilter(watched, event);
}

void TPLUCardForm::deSalePropertiesValidate() {
    // Checked on every leave of the date box, changed or not.
    if (!plu::SaleDateFits(SaleValue()))
        siLangRT.Error(Msg("strSALE_ENTRY"));
}

// Runs the card modally over the caller's data set and returns the PLU_ID of the row current at
// the end, or 0. The sort text applies only while the card runs and is cleared before returning.
int64_t OpenPLUCard(int mode, const TPluIdArray &ids, core::Progress *progress, const QString &sortText,
                    db::DataSet &dataSet) {
    TPLUCardForm card;
    card.CardMode = mode;
    card.PluIdArray = ids;
    card.SetSertMask(CommonStrings.strSERT_MASK);
    // An empty id list is reported and the card never runs.
    if (ids.empty()) {
        card.siLangRT.Information(card.siLangRT.Text(QStringLiteral("IDS_1")));
        return 0;
    }
    card.SetDataSet(&dataSet);
    if (db::Status s = dataSet.SetSortText(sortText.toStdString()); !s.ok())
        card.siLangRT.Error(DatabaseFailureMessage(s));
    // The card starts on the first id, so edit mode shows that product and navigation walks from
    // there.
    dataSet.Locate({"PLU_ID"}, {db::Value(ids.front())});

    if (mode == plu::pcmDelete) {
        card.DeletePLUs(plu::pcmDelete, ids, progress);
    } else {
        card.LoadFormatLists();
        card.Modified = false;
        card.SetPriceFormat();
        // Edit with more than one id becomes a group edit over all of them.
        if (mode == plu::pcmEdit && ids.size() > 1) {
            card.CardMode = plu::pcmGroupEdit;
            card.SetGroupLayout();
        } else if (mode == plu::pcmAdd) {
            card.PluIdArray.assign(1, 0);
            card.LoadPLUCard(plu::pcmAdd, 0);
            // A new product counts as changed from the start, so leaving it always asks whether to
            // save.
            card.Modified = true;
        }
        card.UpdateNavButtons(card.CardMode);
        card.ApplyWorkMode();
        // Group edit has no single product to load, so the timer starts only for edit and add.
        if (card.CardMode == plu::pcmEdit || card.CardMode == plu::pcmAdd)
            card.Timer->start();
        TSimpleForm::RunModal(card);
    }
    const int64_t result = dataSet.HasCurrentRow() ? dataSet.Get("PLU_ID").AsInt64() : 0;
    card.Preview->SaveState();
    (void)dataSet.SetSort({});
    return result;
}
