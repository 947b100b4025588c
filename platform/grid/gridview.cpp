/*
 * A widget that stacks a band bar, a table view, a footer bar and a filter bar, and drives them
 * through one GridProxy placed between the table and the caller's source model. Most row calls and
 * signals speak in source rows, mapped through the proxy; columns are proxy columns, which are the
 * source columns of the same number. Proxy signals refresh the footer, reapply stored hidden flags
 * and widths, and start two zero-interval single-shot timers. One refits auto-width columns and
 * the other shares spare viewport width out among columns, each at most once per turn of the event
 * loop. userSized_ and shared_ record which widths the user or the sharing gave. Export turns
 * shown cells into sheet numbers or dates where the stored value allows it.
 */
#include "gridview.h"

#include "filterbar.h"
#include "footerbar.h"
#include "sortheader.h"

#include "lang/numbertext.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace grid {

// header_ is created without a parent; the table owns it once it becomes the table's horizontal
// header. footer_ and bands_ start null and are built below, because they need header_ and the
// lambdas that read table_.
GridView::GridView(QWidget *parent)
    : QWidget(parent), proxy_(new GridProxy(this)), header_(new SortHeader), table_(new QTableView(this)),
      delegate_(new CellDelegate(this)), footer_(nullptr), bands_(nullptr), filterBar_(new FilterBar(this)) {
    table_->setHorizontalHeader(header_);
    // The table's selection model comes from this call; SetModel connects to it later, after the
    // proxy has been given a source.
    table_->setModel(proxy_);
    table_->setItemDelegate(delegate_);
    connect(delegate_, &CellDelegate::RangeRefused, this, &GridView::ValueOutOfRange);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts off, in line with the proxy's read-only default; SetReadOnly chooses the
    // triggers later.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setWordWrap(false);
    // Tab leaves the grid for the next control (the arrows move within it): a grid of many rows would
    // otherwise keep the keyboard for as many presses as it has cells.
    table_->setTabKeyNavigation(false);
    // Rows are six pixels taller than a line of the table's font.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    header_->setSectionsMovable(true);
    header_->setTextElideMode(Qt::ElideRight);
    // Empty space right of the columns goes to the last one.
    header_->setStretchLastSection(true);

    // The words a screen reader tells a tick by come from the window's language (its translator
    // answers these identifiers with "standardTexts").
    setProperty("standardTextIds",
                QStringList{QStringLiteral("Grid.Ticked"), QStringLiteral("Grid.Unticked")});
    footer_ = new FooterBar(header_, 0, this);
    footer_->SetTextSource([this](int column) { return FooterText(column); });
    // The footer and the bands start after the table frame and, when it is shown, the row header,
    // so their cells line up with the columns above. The same offset is computed again for the
    // bands.
    footer_->SetLeftOffset([this] {
        return table_->frameWidth() +
               (table_->verticalHeader()->isVisible() ? table_->verticalHeader()->width() : 0);
    });

    bands_ = new BandBar(header_, this);
    bands_->SetLeftOffset([this] {
        return table_->frameWidth() +
               (table_->verticalHeader()->isVisible() ? table_->verticalHeader()->width() : 0);
    });
    bands_->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bands_);
    // Only the table takes spare height. The order is bands, table, footer, filter bar.
    layout->addWidget(table_, 1);
    layout->addWidget(footer_);
    layout->addWidget(filterBar_);
    filterBar_->hide();

    // sectionClicked carries no modifiers, so the modifiers held at the moment of the click are
    // read from the application.
    connect(header_, &QHeaderView::sectionClicked, this,
            [this](int column) { ClickHeader(column, QGuiApplication::keyboardModifiers()); });
    connect(header_, &QHeaderView::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A fresh chooser is built on each request and deletes itself when closed, so its checks
        // always match the current visibility.
        QMenu *menu = CreateColumnChooser(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(header_->mapToGlobal(pos));
    });
    connect(proxy_, &GridProxy::FilterChanged, this, [this] { UpdateFilterBar(); });
    // The header follows the proxy's keys after every change, including keys set by code rather
    // than by a click.
    connect(proxy_, &GridProxy::SortChanged, this, [this] { header_->SetKeys(proxy_->SortKeys()); });
    connect(filterBar_, &FilterBar::ActiveToggled, this, [this](bool on) { proxy_->SetFilterActive(on); });
    connect(filterBar_, &FilterBar::ClearRequested, this, [this] { proxy_->ClearConditions(); });
    // The filter bar's join word and operator words are copied into the proxy, so FilterText
    // speaks the bar's language.
    connect(filterBar_, &FilterBar::WordsChanged, this, [this] {
        proxy_->SetJoinText(filterBar_->JoinText());
        for (Op op : FilterBar::WordedOps())
            proxy_->SetOperatorText(op, filterBar_->OpText(op));
    });
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] { UpdateFooter(); });
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, [this] { UpdateFooter(); });
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, [this] { UpdateFooter(); });
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateFooter(); });
    connect(proxy_, &QAbstractItemModel::dataChanged, this, [this] { UpdateFooter(); });
    // After a reset or new columns, the stored hidden flags and widths are applied again to the
    // columns as they now stand.
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] { ApplyColumns(); });
    connect(proxy_, &QAbstractItemModel::columnsInserted, this, [this] { ApplyColumns(); });
    connect(header_, &QHeaderView::sectionResized, bands_, &BandBar::Refresh);
    connect(header_, &QHeaderView::sectionMoved, bands_, &BandBar::Refresh);
    // A caption changed through the model may be wider than its column.
    connect(proxy_, &QAbstractItemModel::headerDataChanged, this, [this] { FitCaptions(); });
    // Refit auto-width columns when the rows change, once per turn of the event loop.
    fitTimer_ = new QTimer(this);
    fitTimer_->setSingleShot(true);
    // start() restarts a pending single-shot timer, so a burst of resets and inserts in one turn
    // ends in a single FitColumns. Removed rows and edited values do not refit.
    fitTimer_->setInterval(0);
    connect(fitTimer_, &QTimer::timeout, this, &GridView::FitColumns);
    connect(proxy_, &QAbstractItemModel::modelReset, fitTimer_, qOverload<>(&QTimer::start));
    connect(proxy_, &QAbstractItemModel::layoutChanged, fitTimer_, qOverload<>(&QTimer::start));
    connect(proxy_, &QAbstractItemModel::rowsInserted, fitTimer_, qOverload<>(&QTimer::start));
    // Columns share the room whenever it or what they hold changes.
    shareTimer_ = new QTimer(this);
    shareTimer_->setSingleShot(true);
    shareTimer_->setInterval(0);
    connect(shareTimer_, &QTimer::timeout, this, &GridView::ShareRoom);
    // Any change of rows or values throws away the cached content widths before the room is shared
    // again.
    connect(proxy_, &QAbstractItemModel::modelReset, this, &GridView::ValuesChanged);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &GridView::ValuesChanged);
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &GridView::ValuesChanged);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &GridView::ValuesChanged);
    connect(proxy_, &QAbstractItemModel::dataChanged, this, &GridView::ValuesChanged);
    connect(proxy_, &QAbstractItemModel::headerDataChanged, this, &GridView::ShareSoon);
    // Viewport resizes reach eventFilter, which schedules sharing.
    table_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionResized, this, [this](int column) {
        // Only resizes made while the header reports Pressed() count as the user's. Such a column
        // leaves shared_, so ShareRoom neither takes width back from it nor gives it more.
        if (!header_->Pressed())
            return;
        userSized_.insert(column); // sized by the user: it keeps the width given
        shared_.remove(column);
    });
    connect(header_, &QHeaderView::geometriesChanged, bands_, &BandBar::Refresh);
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, bands_, &BandBar::Refresh);
    connect(header_, &QHeaderView::sectionResized, footer_, &FooterBar::Place);
    connect(header_, &QHeaderView::sectionMoved, footer_, &FooterBar::Place);
    connect(header_, &QHeaderView::geometriesChanged, footer_, &FooterBar::Place);
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, &FooterBar::Place);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The row is mapped to the source; the column needs no mapping.
        emit CellDoubleClicked(proxy_->mapToSource(index).row(), index.column());
    });
}

// QObject deletes the child widgets after this destructor's body has run. Their callbacks and
// connections capture this, so they are cleared here and cannot reach a half-destroyed GridView.
GridView::~GridView() {
    // Child widgets outlive this object's members while they are destroyed; cut their ties first.
    footer_->SetTextSource({});
    footer_->SetLeftOffset({});
    bands_->SetLeftOffset({});
    disconnect(header_, nullptr, bands_, nullptr);
    disconnect(table_->horizontalScrollBar(), nullptr, bands_, nullptr);
    disconnect(header_, nullptr, footer_, nullptr);
    disconnect(table_->horizontalScrollBar(), nullptr, footer_, nullptr);
    // Proxy signals emitted while the proxy itself is torn down no longer reach this object's
    // slots and lambdas.
    proxy_->disconnect(this);
}

// Each call adds another connection to the selection model; a current row of no index is reported
// as -1. ApplyColumns then fits the new model's columns to the stored settings.
void GridView::SetModel(QAbstractItemModel *source) {
    proxy_->setSourceModel(source);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                emit CurrentRowChanged(current.isValid() ? proxy_->mapToSource(current).row() : -1);
            });
    ApplyColumns();
}

QAbstractItemModel *GridView::SourceModel() const {
    return proxy_->sourceModel();
}

// Stored widths are applied only to Interactive sections, so a stretched or otherwise sized
// section keeps the width its mode gives. FitCaptions then widens any column that came out below
// its caption or footer figure.
void GridView::ApplyColumns() {
    for (auto it = hidden_.cbegin(); it != hidden_.cend(); ++it)
        table_->setColumnHidden(it.key(), it.value());
    for (auto it = widths_.cbegin(); it != widths_.cend(); ++it)
        if (header_->sectionResizeMode(it.key()) == QHeaderView::Interactive)
            table_->setColumnWidth(it.key(), it.value());
    FitCaptions();
    UpdateFooter();
}

// An empty caption needs no width. Otherwise the width is the text's advance plus the header
// margin on both sides plus four pixels: a 60-pixel caption with a 4-pixel margin gives 72.
int GridView::CaptionWidth(int column) const {
    const QString caption = ColumnCaption(column);
    if (caption.isEmpty())
        return 0;
    const int margin = header_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_);
    return header_->fontMetrics().horizontalAdvance(caption) + 2 * margin + 4;
}

// A column needs room for the wider of its caption and its footer's computed figure.
int GridView::NeededWidth(int column) const {
    return std::max(CaptionWidth(column), footer_->NeededWidth(footer_->Computed(column)));
}

void GridView::FitCaptions() {
    // A column is at least as wide as its caption's text and its footer's figure; a narrower one (a
    // width set for another font, fitted to short values, a count grown by more rows) widens, and the
    // grid scrolls sideways when they do not fit.
    for (int c = 0; c < header_->count(); ++c) {
        // Hidden and non-Interactive sections are skipped. Columns are only ever widened here,
        // never narrowed.
        if (header_->isSectionHidden(c) || header_->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        const int needed = NeededWidth(c);
        if (header_->sectionSize(c) < needed)
            header_->resizeSection(c, needed);
    }
}

void GridView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    FitCaptions(); // the window's font is known now
    // Rows that came before the window shows are fitted before it appears, so that it may open as
    // wide as they need (ColumnsFitted).
    if (fitTimer_->isActive()) {
        fitTimer_->stop();
        FitColumns();
    }
}

// A new font changes caption widths and the table's size hints, so both are measured again.
void GridView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FitCaptions();
        ValuesChanged();
    }
}

bool GridView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize)
        ShareSoon();
    // The filter only watches; the event always goes on to the viewport.
    return QWidget::eventFilter(watched, event);
}

// Only a list of exactly two texts, ticked then unticked, changes the proxy's tick words; any
// other list is kept but leaves the words as they were.
void GridView::SetStandardTexts(const QStringList &texts) {
    standardTexts_ = texts;
    if (texts.size() == 2)
        proxy_->SetTickWords(texts[0], texts[1]);
}

void GridView::ValuesChanged() {
    contentWidths_.clear();
    ShareSoon();
}

void GridView::ShareSoon() {
    shareTimer_->start();
}

// Content widths are cached per column until ValuesChanged clears them. sizeHintForColumn is
// reached through QAbstractItemView, where it is public; the call still dispatches to the table's
// override.
int GridView::ContentWidth(int column) {
    const auto known = contentWidths_.constFind(column);
    if (known != contentWidths_.cend())
        return *known;
    const int width = static_cast<const QAbstractItemView *>(table_)->sizeHintForColumn(column);
    contentWidths_.insert(column, width);
    return width;
}

// Spare width goes to columns narrower than their content, up to kMaxFittedWidth, and the last
// visible column keeps whatever is left through the header's stretch.
void GridView::ShareRoom() {
    // Auto-width columns are fitted to their values already (up to the same bound); a hidden grid has
    // no room to share yet.
    if (sharing_ || autoWidth_ || !isVisible() || !proxy_->sourceModel())
        return;
    // A nested call made while sharing is under way returns at once.
    sharing_ = true;
    // What was given goes back first (unless the column has been sized since), then the room is
    // shared out again, column by column from the left.
    for (auto it = shared_.cbegin(); it != shared_.cend(); ++it)
        if (!header_->isSectionHidden(it.key()) && header_->sectionSize(it.key()) == it->base + it->given)
            header_->resizeSection(it.key(), it->base);
    shared_.clear();
    QList<int> visible;
    for (int visual = 0; visual < header_->count(); ++visual)
        if (const int column = header_->logicalIndex(visual); !header_->isSectionHidden(column))
            visible << column;
    // With a single visible column it simply stretches, and nothing is shared.
    if (visible.size() > 1) {
        const int last = visible.takeLast();
        // The room is reserved first for what the last column needs, then reduced by the others'
        // widths. Example: viewport 800, last column needs 120, others 200 and 150 wide: room 330.
        int room = table_->viewport()->width() - std::max(NeededWidth(last), ContentWidth(last));
        for (int column : visible)
            room -= header_->sectionSize(column);
        for (int column : visible) {
            if (room <= 0)
                break;
            // User-sized columns still use up room but get none.
            if (userSized_.contains(column))
                continue;
            const int width = header_->sectionSize(column);
            // The give is bounded by the remaining room and by the gap up to the smaller of
            // content width and kMaxFittedWidth. Continuing the example, with both contents below
            // that bound: content 260 gives 60, room 270; content 250 gives 100, room 170 left to
            // the stretched last column.
            const int give = std::min(room, std::min(ContentWidth(column), kMaxFittedWidth) - width);
            if (give <= 0)
                continue;
            header_->resizeSection(column, width + give);
            // Base and gift are kept so the next ShareRoom can take the gift back.
            shared_.insert(column, Shared{width, give});
            room -= give;
        }
    }
    sharing_ = false;
}

// --- Columns

void GridView::SetColumnCaption(int column, const QString &caption) {
    proxy_->SetCaption(column, caption);
}
QString GridView::ColumnCaption(int column) const {
    return proxy_->Caption(column);
}

void GridView::SetColumnField(int column, const QString &field) {
    fields_[column] = field;
}

// An explicit field wins; otherwise the source's own header text is used, not the proxy's caption
// override.
QString GridView::ColumnField(int column) const {
    if (fields_.contains(column))
        return fields_.value(column);
    return SourceModel() ? SourceModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                         : QString();
}

void GridView::SetColumnVisible(int column, bool visible) {
    // Kept in hidden_ so ApplyColumns can hide the column again after a reset.
    hidden_[column] = !visible;
    table_->setColumnHidden(column, !visible);
    footer_->Refresh();
    bands_->Refresh();
    ShareSoon();
}

bool GridView::IsColumnVisible(int column) const {
    return !hidden_.value(column, false);
}

void GridView::SetColumnCustomizable(int column, bool customizable) {
    customizable_[column] = customizable;
}
bool GridView::IsColumnCustomizable(int column) const {
    return customizable_.value(column, true);
}

// The list follows the visual order and includes hidden columns, so the chooser can show them
// again.
QList<int> GridView::CustomizableColumns() const {
    QList<int> out;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int column = header_->logicalIndex(visual);
        if (IsColumnCustomizable(column))
            out << column;
    }
    return out;
}

// Visibility comes from hidden_, not from the header's own section state.
QList<int> GridView::VisibleColumns() const {
    QList<int> out;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int column = header_->logicalIndex(visual);
        if (IsColumnVisible(column))
            out << column;
    }
    return out;
}

void GridView::SetColumnWidth(int column, int width) {
    // Kept for ApplyColumns. The column leaves shared_, so ShareRoom will not shrink it back, but
    // it is not marked user-sized and may still be given room.
    widths_[column] = width;
    shared_.remove(column);
    table_->setColumnWidth(column, width);
    ShareSoon();
}

void GridView::SetColumnFont(int column, const QFont &font) {
    proxy_->SetFont(column, font);
}
void GridView::SetColumnFormatter(int column, Formatter formatter) {
    proxy_->SetFormatter(column, std::move(formatter));
}

// The delegate gets the items for editing, and the formatter shows the text of the first item
// whose key matches as a string, so a stored 3 matches a key "3". An unknown key shows as an empty
// string.
void GridView::SetColumnLookup(int column, const QList<LookupItem> &items) {
    delegate_->SetLookup(column, items);
    proxy_->SetFormatter(column, [items](const QVariant &key) {
        for (const LookupItem &item : items)
            if (item.key.toString() == key.toString())
                return item.text;
        return QString();
    });
}

// Key and text are the same, and no formatter is set, so cells keep showing the stored text.
void GridView::SetColumnChoices(int column, const QStringList &choices) {
    QList<LookupItem> items;
    for (const QString &choice : choices)
        items.append({choice, choice});
    delegate_->SetLookup(column, items);
}

void GridView::SetColumnRange(int column, int minimum, int maximum) {
    delegate_->SetRange(column, minimum, maximum);
}

void GridView::SetColumnReadOnly(int column, bool readOnly) {
    proxy_->SetColumnReadOnly(column, readOnly);
}

bool GridView::IsColumnReadOnly(int column) const {
    return proxy_->IsColumnReadOnly(column);
}

void GridView::SetColumnValidator(int column, const QRegularExpression &expression) {
    delegate_->SetValidator(column, expression);
}

void GridView::SetColumnCheckBox(int column, const QVariant &checked, const QVariant &unchecked) {
    proxy_->SetCheckColumn(column, checked, unchecked);
    table_->viewport()->update();
}

void GridView::SetAutoWidth(bool on) {
    // Columns stay the user's to resize: auto width fits each column to its header and content (the
    // last one takes what is left), again whenever the rows change.
    autoWidth_ = on;
    // Every section becomes Interactive, so all of them can be resized by hand and are seen by
    // FitCaptions and ApplyColumns.
    header_->setSectionResizeMode(QHeaderView::Interactive);
    if (on)
        FitColumns();
    else
        ApplyColumns();
}

void GridView::FitColumns() {
    if (!autoWidth_ || !proxy_->sourceModel())
        return;
    // The widths follow the header and at most a thousand rows (Qt's sampling), never every row.
    // The last column is fitted unstretched: the header keeps that width as the one it returns to
    // whenever the columns do not fill the grid (otherwise it returns to the width the column had
    // before, and the grid scrolls sideways however wide the window grows for the fitted columns).
    // A long value (a product name of a hundred letters) does not make its column, and so the window,
    // as wide as itself: fitted columns stop at kMaxFittedWidth (or their caption's width) and the
    // cell elides the rest.
    header_->setStretchLastSection(false);
    shared_.clear(); // every width is fitted anew
    // Each column's limit is never below its caption or footer need, so the cap never cuts a
    // caption.
    table_->resizeColumnsToContents();
    for (int c = 0; c < header_->count(); ++c) {
        const int limit = std::max(kMaxFittedWidth, NeededWidth(c));
        if (!header_->isSectionHidden(c) && header_->sectionSize(c) > limit)
            header_->resizeSection(c, limit);
    }
    FitCaptions();
    // Measured before the stretch is turned back on, so the last column counts at its fitted width
    // rather than its stretched one.
    const int needed = ColumnsWidth();
    header_->setStretchLastSection(true);
    // The header stretches its last column without telling: the bands and the footer follow now.
    bands_->Refresh();
    footer_->Place();
    ShareSoon();
    // The total is reported for the window to size itself by.
    emit ColumnsFitted(needed);
}

// Row header, visible sections, the vertical scroll bar's hinted width (counted even while the bar
// is hidden) and both frame edges: the outer width at which every column shows without scrolling
// sideways.
int GridView::ColumnsWidth() const {
    int width = table_->verticalHeader()->isVisible() ? table_->verticalHeader()->width() : 0;
    for (int c = 0; c < header_->count(); ++c)
        if (!header_->isSectionHidden(c))
            width += header_->sectionSize(c);
    return width + table_->verticalScrollBar()->sizeHint().width() + 2 * table_->frameWidth();
}

void GridView::SetBands(const QList<Band> &bands) {
    bands_->SetBands(bands);
}

QList<Band> GridView::Bands() const {
    return bands_->Bands();
}

QMenu *GridView::CreateColumnChooser(QWidget *parent) {
    auto *menu = new QMenu(parent);
    for (int column : CustomizableColumns()) {
        QAction *action = menu->addAction(ColumnCaption(column));
        action->setCheckable(true);
        action->setChecked(IsColumnVisible(column));
        // The column number travels in the action's data; toggling the action shows or hides that
        // column.
        action->setData(column);
        connect(action, &QAction::toggled, this, [this, column](bool on) { SetColumnVisible(column, on); });
    }
    return menu;
}

// --- Filter

void GridView::SetCondition(const Condition &condition) {
    proxy_->SetCondition(condition);
}
void GridView::AddCondition(const Condition &condition) {
    proxy_->AddCondition(condition);
}
void GridView::RemoveConditions(int column) {
    proxy_->RemoveConditions(column);
}
void GridView::ClearConditions() {
    proxy_->ClearConditions();
}

void GridView::SetFilterBarMode(FilterBarMode mode) {
    filterBarMode_ = mode;
    UpdateFilterBar();
}

QString GridView::FilterBarText() const {
    // A hidden bar reports no text.
    return filterBar_->isHidden() ? QString() : filterBar_->Text();
}

void GridView::UpdateFilterBar() {
    // The bar shows only in Auto mode with at least one condition, yet its text and active state
    // are refreshed even when it stays hidden.
    const bool show = filterBarMode_ == FilterBarMode::Auto && !proxy_->Conditions().isEmpty();
    filterBar_->Show(proxy_->FilterText(), proxy_->FilterActive());
    filterBar_->setHidden(!show);
    UpdateFooter();
}

// --- Sort

void GridView::ClickHeader(int column, Qt::KeyboardModifiers modifiers) {
    if (!sortingEnabled_ || column < 0)
        return;
    QList<SortKey> keys = proxy_->SortKeys();
    auto found =
        std::find_if(keys.begin(), keys.end(), [column](const SortKey &k) { return k.column == column; });
    auto reversed = [](Qt::SortOrder o) {
        return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    // Ctrl removes the column from the keys and wins over Shift. Shift adds the column ascending,
    // or flips its order if it is already a key.
    if (modifiers & Qt::ControlModifier) {
        if (found != keys.end())
            keys.erase(found);
    } else if (modifiers & Qt::ShiftModifier) {
        if (found != keys.end())
            found->order = reversed(found->order);
        else
            keys.append(SortKey{column, Qt::AscendingOrder});
    } else {
        // A plain click flips the order only when the column is the sole key; otherwise it becomes
        // the sole key, ascending. With [(1, Asc), (2, Asc)], a click on 2 gives [(2, Asc)], and a
        // second click gives [(2, Desc)].
        const Qt::SortOrder order =
            (keys.size() == 1 && found != keys.end()) ? reversed(found->order) : Qt::AscendingOrder;
        keys = {SortKey{column, order}};
    }
    proxy_->SetSortKeys(keys);
}

// The result is a comma-separated list in the form of an SQL ORDER BY list, such as "name,price
// DESC", built from ColumnField names.
QString GridView::SortText() const {
    QStringList parts;
    for (const SortKey &k : proxy_->SortKeys())
        parts << ColumnField(k.column) +
                     (k.order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    return parts.join(QLatin1Char(','));
}

// --- Footer

void GridView::SetFooterCount(int column) {
    footerItems_[column] = FooterItem{Summary::Count, -1};
    UpdateFooter();
}

void GridView::SetFooterSum(int column, int decimals) {
    footerItems_[column] = FooterItem{Summary::Sum, decimals};
    UpdateFooter();
}

void GridView::ClearFooter(int column) {
    footerItems_.remove(column);
    UpdateFooter();
}

void GridView::SetFooterVisible(bool visible) {
    footerVisible_ = visible;
    footer_->setVisible(visible);
}

QString GridView::FooterText(int column) const {
    const FooterItem item = footerItems_.value(column);
    switch (item.kind) {
    case Summary::None:
        return {};
    case Summary::Count:
        // The count and the sum cover only the rows the filter keeps.
        return QString::number(proxy_->rowCount());
    case Summary::Sum: {
        double sum = 0;
        for (int r = 0; r < proxy_->rowCount(); ++r) {
            // Values are read from the source at ValueRole, so proxy formatters and check columns
            // do not affect the sum.
            const QVariant v = proxy_->mapToSource(proxy_->index(r, column)).data(proxy_->ValueRole());
            bool ok = false;
            double d = v.toDouble(&ok);
            if (!ok)
                d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok)
                sum += d;
        }
        // A sum without a set number of decimals is shown with up to 15 significant digits.
        return item.decimals < 0 ? QString::number(sum, 'g', 15) : lang::FixedText(sum, item.decimals);
    }
    }
    return {};
}

void GridView::UpdateFooter() {
    // The footer shows only when it is switched on and at least one column has a summary.
    footer_->setVisible(footerVisible_ && !footerItems_.isEmpty());
    footer_->Refresh();
    if (!footerItems_.isEmpty())
        FitCaptions(); // a figure grown with the rows widens its column
}

// --- Rows and selection

void GridView::SetReadOnly(bool readOnly) {
    proxy_->SetReadOnly(readOnly);
    readOnly_ = readOnly;
    // When editable, either a double click or a click on an already selected cell starts editing,
    // and the edit key or any typed key does too.
    table_->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                            : editOnDoubleClick_
                                ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed);
}

void GridView::SetEditOnDoubleClick(bool on) {
    editOnDoubleClick_ = on;
    // The triggers are rebuilt for the current read-only state.
    SetReadOnly(readOnly_);
}

void GridView::SetMultiSelect(bool multi) {
    table_->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
}

int GridView::RowCount() const {
    return proxy_->rowCount();
}

int GridView::SourceRow(int viewRow) const {
    const QModelIndex source = proxy_->mapToSource(proxy_->index(viewRow, 0));
    // A view row out of range maps to an invalid index and gives -1.
    return source.isValid() ? source.row() : -1;
}

int GridView::ViewRow(int sourceRow) const {
    if (!SourceModel())
        return -1;
    const QModelIndex view = proxy_->mapFromSource(SourceModel()->index(sourceRow, 0));
    // Gives -1 without a source, and for a source row the filter hides.
    return view.isValid() ? view.row() : -1;
}

QVariant GridView::Value(int viewRow, int column, int role) const {
    // Read through the proxy, so the value is what the grid shows, formatted for the display role.
    return proxy_->index(viewRow, column).data(role);
}

QList<int> GridView::SelectedSourceRows() const {
    QList<int> viewRows;
    for (const QModelIndex &i : table_->selectionModel()->selectedRows())
        viewRows << i.row();
    // Sorting by view row returns the source rows in the order they are shown.
    std::sort(viewRows.begin(), viewRows.end());
    QList<int> out;
    for (int r : viewRows)
        out << SourceRow(r);
    return out;
}

int GridView::SelectedCount() const {
    return int(table_->selectionModel()->selectedRows().size());
}

void GridView::SelectSourceRows(const QList<int> &sourceRows) {
    QItemSelection selection;
    for (int s : sourceRows) {
        const int r = ViewRow(s);
        // Rows the filter hides are skipped. Each kept row is selected across all columns, and
        // ClearAndSelect drops the earlier selection, so an empty list clears it.
        if (r >= 0)
            selection.select(proxy_->index(r, 0), proxy_->index(r, std::max(0, proxy_->columnCount() - 1)));
    }
    table_->selectionModel()->select(selection,
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int GridView::CurrentSourceRow() const {
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? proxy_->mapToSource(current).row() : -1;
}

bool GridView::SetCurrentSourceRow(int sourceRow) {
    const int r = ViewRow(sourceRow);
    if (r < 0)
        return false;
    const QList<int> visible = VisibleColumns();
    // The current cell goes to the first visible column in visual order, so it never lands on a
    // hidden one. The call returns false for a row that is not shown.
    const QModelIndex index = proxy_->index(r, visible.isEmpty() ? 0 : visible.first());
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    table_->scrollTo(index);
    return true;
}

// --- Export

namespace {

// A number as the grid shows it: in the windows' own form (lang/numbertext.h: the system's decimal
// separator or a point, no group separator), else in the form of the default locale (the chosen
// language, group separators allowed), else digits with '.' or ',' as the decimal separator. The value
// and the number of decimals shown.
bool ShownNumber(const QVariant &shown, double *value, int *decimals) {
    // A value that exports::IsNumber accepts is taken as it is, with decimals -1, meaning no fixed
    // count.
    if (exports::IsNumber(shown)) {
        *value = shown.toDouble();
        *decimals = -1;
        return true;
    }
    if (shown.typeId() != QMetaType::QString)
        return false;
    const QString text = shown.toString();
    // The pattern is static, so the decimal separator is read once, on the first call. Besides it,
    // a point is always accepted.
    static const QRegularExpression fixed(
        QStringLiteral("^-?\\d+(?:[.%1](\\d+))?$")
            .arg(QRegularExpression::escape(QString(lang::DecimalSeparator()))));
    if (const QRegularExpressionMatch m = fixed.match(text); m.hasMatch()) {
        *decimals = int(m.captured(1).size());
        if (const std::optional<int64_t> units = lang::ParseFixed(text, *decimals)) {
            *value = double(*units) / std::pow(10.0, *decimals);
            return true;
        }
    }
    // Only text that starts with a digit (or a minus) followed by digits, spaces, no-break spaces,
    // points, commas and apostrophes gets to the locale parse.
    static const QRegularExpression numeric(QStringLiteral("^-?\\d[\\d\\s\\x{00A0}\\x{202F}.,']*$"));
    if (!numeric.match(text).hasMatch())
        return false;
    const QLocale locale;
    bool ok = false;
    *value = locale.toDouble(text, &ok);
    if (ok) {
        const qsizetype point = text.lastIndexOf(locale.decimalPoint());
        *decimals = point < 0 ? 0 : int(text.size() - point - locale.decimalPoint().size());
        return true;
    }
    static const QRegularExpression plain(QStringLiteral("^(-?\\d+)(?:[.,](\\d+))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch())
        return false;
    *value =
        (m.captured(1) + QLatin1Char('.') + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2)))
            .toDouble(&ok);
    *decimals = int(m.captured(2).size());
    return ok;
}

} // namespace

// Rows and columns follow the grid as shown: filtered and sorted rows, visible columns in visual
// order, proxy captions as the header. Each cell gives its shown value for the plain rows and a
// typed cell for the sheet.
exports::Table GridView::ExportTable() const {
    exports::Table out;
    const QList<int> columns = VisibleColumns();
    for (int c : columns)
        out.header << ColumnCaption(c);
    for (int r = 0; r < proxy_->rowCount(); ++r) {
        QVariantList row;
        QList<exports::SheetCell> cells;
        for (int c : columns) {
            const QModelIndex index = proxy_->index(r, c);
            // Check columns are read at EditRole rather than as display text.
            const QVariant shown = index.data(proxy_->IsCheckColumn(c) ? Qt::EditRole : Qt::DisplayRole);
            row << shown;
            exports::SheetCell cell;
            const QVariant stored = proxy_->mapToSource(index).data(storedValueRole_);
            double number = 0;
            int decimals = 0;
            // A cell becomes a number only when the stored value is numeric and the shown text
            // parses. Two shown decimals give the format "0.00"; zero or -1 decimals give no
            // format.
            if (exports::IsNumber(stored) && ShownNumber(shown, &number, &decimals)) {
                cell.value = number;
                if (decimals > 0)
                    cell.numberFormat = QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
            } else if (!proxy_->HasFormatter(c)) {
                if (const std::optional<StoredDate> date = ParseStoredDate(stored)) {
                    if (date->withTime)
                        cell.value = date->value;
                    else
                        cell.value = date->value.date();
                    cell.numberFormat = exports::SheetDateFormat(ShownDateFormat(date->withTime));
                }
            }
            cells << cell;
        }
        out.rows << row;
        out.sheet << cells;
    }
    return out;
}

} // namespace grid
