/*
 * Shows an inspector's rows as a QTableView over ZEVTableModel, with each row's presence intervals
 * (legos) drawn behind the cells at the same window x as their dates on the Space's time strip. A
 * paint first reads the cursor's dates and the strip's scale, then fills the ground, the mode
 * column and the cursor period. It draws each visible row's legos and marks, lets Qt draw the
 * cells through a delegate that drops Qt's own selection marks, then draws the filter marks and
 * cursor lines over them. Selection changes are offered to the zevClass, which may answer with
 * other rows; menus, clipboard, drag and drop and focus are forwarded to it as well. Picked,
 * right-clicked and dragged legos are held by link id and looked up at each use, so a link
 * forgotten meanwhile reads as none.
 */
#include "inspectors/table/ZEVTableView.h"

#include "look/KELSharedResources.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/table/ZEVCellText.h"
#include "inspectors/table/ZEVLegoPaint.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTypeSelect.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineCurseurView.h"
#include "ruler/ZEVTlineType.h"
#include "ruler/ZEVTlineView.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "widgets/FittingFont.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {

// The cells are drawn without Qt's selection and focus marks: the table paints its own band.
class SansSurlignage final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style is asked to draw the cell only when ZEVCellText declines it. The option is filled
    // here by the overridden initStyleOption below, so both ways see the same text, font and
    // features.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        if (!texts_.paint(*painter, cell, *style))
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // With these two states cleared, the style draws no selection or focus frame. ZEVCellText,
        // which leaves selected and focused cells to the style, can then take every row.
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // A name of one line is cut as the table's elide mode says: wrapped, Qt breaks it at a
        // space and cuts the first line at its end, whatever the mode.
        if (!option->text.contains(QChar::LineFeed))
            option->features &= ~QStyleOptionViewItem::WrapText;
        // Rows with no display text or no height keep their font; others get the largest one whose
        // ink fits the row.
        if ((option->features & QStyleOptionViewItem::HasDisplay) && option->rect.height() > 0)
            option->font = ZEVTableView::fontFittingRow(option->font, option->rect.height());
    }

private:
    // One cache of laid-out texts per delegate, changed from the const paint, so each table keeps
    // its own.
    mutable ZEVCellText texts_;
};

// A white gradient whose alpha at 0, 30, 70 and 100 percent of the way is the four values given.
// For example, {0.35, 0.27, 0.28, 0.35} across a column lightens its edges more than its middle.
QLinearGradient degrade(const QPointF& from, const QPointF& to, const std::array<double, 4>& alphas)
{
    QLinearGradient g(from, to);
    const std::array<double, 4> at{0.0, 0.3, 0.7, 1.0};
    for (std::size_t i = 0; i < 4; ++i)
        g.setColorAt(at[i], QColor::fromRgbF(1, 1, 1, float(alphas[i])));
    return g;
}

// A link forgotten or erased keeps its object for the run, with dates past every other.
bool siOublie(const KELI* lien) { return !lien || lien->inDate() >= KELDateOublieeIn; }

// A grey of the given lightness from 0 to 1, with the given opacity.
QColor gris(double white, double alpha)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// One menu item: the action it sends, its title, and whether it belongs to the lego menu (true) or
// the row menu.
struct MenuEntry {
    ZEVTableMenuAction action;
    const char* title;
    bool lego;
};

// The titles are this program's; the lego menu holds what acts on one interval.
constexpr MenuEntry kMenuEntries[] = {
    {ZEVTableMenuAction::Open, "Open", false},
    {ZEVTableMenuAction::FindInChannels, "Find in Channels", false},
    {ZEVTableMenuAction::ShowOriginal, "Show Original", false},
    {ZEVTableMenuAction::MoveTo, "Move to\u2026", false},
    {ZEVTableMenuAction::MoveToSpace, "Move to Space", false},
    {ZEVTableMenuAction::CopyTo, "Copy to\u2026", false},
    {ZEVTableMenuAction::CopyToSpace, "Copy to Space", false},
    {ZEVTableMenuAction::DuplicateTo, "Duplicate to\u2026", false},
    {ZEVTableMenuAction::DuplicateToSpace, "Duplicate to Space", false},
    {ZEVTableMenuAction::ArchiveToSpace, "Archive to Space", false},
    {ZEVTableMenuAction::DeleteLego, "Delete This Interval", true},
    {ZEVTableMenuAction::Release, "Release", false},
    {ZEVTableMenuAction::RecallNow, "Recall Now", false},
    {ZEVTableMenuAction::Recall, "Recall", false},
    {ZEVTableMenuAction::Forget, "Forget", false},
    {ZEVTableMenuAction::Retain, "Retain", false},
    {ZEVTableMenuAction::Deselect, "Deselect", false},
    {ZEVTableMenuAction::Link, "Link", false},
    {ZEVTableMenuAction::Unlink, "Unlink", false},
    {ZEVTableMenuAction::Rename, "Rename", false},
    {ZEVTableMenuAction::SelectIcon, "Select Icon", false},
    {ZEVTableMenuAction::SelectTitle, "Select Title", false},
    {ZEVTableMenuAction::SelectNode, "Select Node", false},
    {ZEVTableMenuAction::SelectFilter, "Select Filter", false},
    {ZEVTableMenuAction::CopyDurations, "Copy Durations", true},
};
// There must be exactly as many entries as actions before Count, or the build fails. Entry order
// is also the order of items within each menu.
static_assert(std::size(kMenuEntries) == std::size_t(ZEVTableMenuAction::Count));

} // namespace

QFont ZEVTableView::fontFittingRow(const QFont& font, int rowHeight)
{
    // Accents over capitals reach above the font's ascent: the ink of such a line, centred in the
    // row as the cell draws it, must keep a pixel clear of the row's top and bottom edges.
    static const QString kInk = QString::fromUtf8("\xc3\x85\xc3\x89\xc3\x9c\xc3\x96gjpy|");
    // The baseline is where the cell centres a line of the font's height in the row. For example,
    // with a row of 18, a height of 15 and an ascent of 12, the baseline is 1 + 12 = 13. An ink
    // top of -13 would then reach y 0, which is above the allowed 1, so a smaller font is needed.
    auto fits = [&](const QFont& f) {
        const QFontMetrics m(f);
        const QRect ink = m.tightBoundingRect(kInk);
        const int baseline = (rowHeight - m.height()) / 2 + m.ascent();
        return baseline + ink.top() >= 1 && baseline + ink.bottom() <= rowHeight - 2;
    };
    // Asked for every text cell at every paint: looked up by the font itself, as spelling out its
    // key cost more than the rest of the lookup.
    struct Fitted {
        QFont font;
        int rowHeight;
        QFont fitting;
    };
    // A linear scan over at most 64 pairs of font and row height; each pair is fitted once and
    // then found here.
    static std::vector<Fitted> fitted;
    for (const Fitted& f : fitted)
        if (f.rowHeight == rowHeight && f.font == font)
            return f.fitting;
    // A few fonts and heights in a run; a run that goes through many keeps the latest.
    if (fitted.size() >= 64)
        fitted.erase(fitted.begin());
    // When the list is full, the oldest pair was dropped above, so the newest is always last.
    fitted.push_back({font, rowHeight, fontFitting(font, fits)});
    return fitted.back().fitting;
}

// ---- elements -----------------------------------------------------------------------------------

KELI* ZEVTableElement::objetPourColonne(int column) const
{
    // For a pair, columns past 6 show the child and the rest show the parent. A row without a pair
    // shows its item in every column.
    if (pair)
        return column > 6 ? pair->enfantItem() : pair->parentItem();
    return item;
}

KELId ZEVTableElement::channelInt() const
{
    // A pair's channel is its parent's channel. A row with no object has channel 0.
    KELI* objet = pair ? pair->parentItem() : item;
    return objet ? objet->channelInt() : 0;
}

// Maps each menu action to its zevClass method. Only DeleteLego takes the picked lego, and Count
// does nothing.
void envoyerMenuAction(ZEVTableViewDelegate& d, ZEVTableMenuAction action, ZEVTableView& t, KELI* selectedLego)
{
    using A = ZEVTableMenuAction;
    switch (action) {
    case A::Open:
        d.openSelectionInTableView(t);
        break;
    case A::FindInChannels:
        d.findInChannelsInTableView(t);
        break;
    case A::ShowOriginal:
        d.showOriginalInTableView(t);
        break;
    case A::MoveTo:
        d.moveToInTableView(t);
        break;
    case A::MoveToSpace:
        d.moveToSpaceInTableView(t);
        break;
    case A::CopyTo:
        d.copyToInTableView(t);
        break;
    case A::CopyToSpace:
        d.copyToSpaceInTableView(t);
        break;
    case A::DuplicateTo:
        d.duplicateToInTableView(t);
        break;
    case A::DuplicateToSpace:
        d.duplicateToSpaceInTableView(t);
        break;
    case A::ArchiveToSpace:
        d.archiveToSpaceInTableView(t);
        break;
    case A::DeleteLego:
        d.deleteLego(selectedLego, t);
        break;
    case A::Release:
        d.releaseSelectionInTableView(t);
        break;
    case A::RecallNow:
        d.recallNowSelectionInTableView(t);
        break;
    case A::Recall:
        d.recallSelectionInTableView(t);
        break;
    case A::Forget:
        d.forgetSelectionInTableView(t);
        break;
    case A::Retain:
        d.retainSelectionInTableView(t);
        break;
    case A::Deselect:
        d.deselectSelectionInTableView(t);
        break;
    case A::Link:
        d.linkSelectionInTableView(t);
        break;
    case A::Unlink:
        d.unlinkSelectionInTableView(t);
        break;
    case A::Rename:
        d.renameSelectionInTableView(t);
        break;
    case A::SelectIcon:
        d.selectIconInTableView(t);
        break;
    case A::SelectTitle:
        d.selectTitleInTableView(t);
        break;
    case A::SelectNode:
        d.selectNodeInTableView(t);
        break;
    case A::SelectFilter:
        d.selectFilterInTableView(t);
        break;
    case A::CopyDurations:
        d.copyDurationsInTableView(t);
        break;
    case A::Count:
        break;
    }
}

// ---- set-up -------------------------------------------------------------------------------------

QItemSelection ZEVTableView::rowRuns(const QAbstractItemModel& model, std::vector<int> rows, int lastColumn)
{
    // Turns any list of rows into whole-row ranges. For example, rows {5, 3, 4, 9, -1, 4} with 8
    // rows become {-1, 3, 4, 5, 9}. Negative rows are skipped, 3 to 5 make one range over columns
    // 0 to lastColumn, and 9 stops the walk because it is past the last row.
    const int count = model.rowCount();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QItemSelection runs;
    auto r = std::lower_bound(rows.begin(), rows.end(), 0);
    while (r != rows.end() && *r < count) {
        auto end = r + 1;
        while (end != rows.end() && *end == *(end - 1) + 1 && *end < count)
            ++end;
        runs.append(QItemSelectionRange(model.index(*r, 0), model.index(*(end - 1), lastColumn)));
        r = end;
    }
    return runs;
}

ZEVTableView::ZEVTableView(QWidget* parent, ZEVInspectView* inspectView) : QTableView(parent), inspectView_(inspectView)
{
    setObjectName(QStringLiteral("ZEVTableView"));
    setFocusPolicy(Qt::StrongFocus);
    // Only records that Qt reported a double click; the flag is read elsewhere.
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { doubleClickTold_ = true; });
    horizontalHeader()->setVisible(false);
    // A row spans the whole width, as its time band does: a click anywhere on it is on the row.
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    // The headers are hidden, yet by default they hold every column and row to their font's
    // widest glyph and line: under a large desktop font the mode columns would push the titles
    // out of the panel and the rows outgrow their time bands. The sizes set here are the ones.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    // Rows start as tall as the default lego height; setLegoHeight changes both.
    verticalHeader()->setDefaultSectionSize(int(legoHeight_));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the table and is deleted with it.
    setItemDelegate(new SansSurlignage(this));
    // A long name keeps its end, where names that start alike differ and the extension says what
    // the file is; icons' titles are cut the same way.
    setTextElideMode(Qt::ElideMiddle);
    // Not opaque: the panel shows through the background colour.
    setAttribute(Qt::WA_TranslucentBackground);
    // Nothing is filled behind the cells automatically: drawBackground fills each painted area
    // with fondColor_ itself.
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    // The style fills a selected row's whole width with Highlight before the delegate runs, which
    // would hide the row's intervals: a selected row shows only the band the table draws itself.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Highlight, Qt::transparent);
    setPalette(pal);

    // The focused and unfocused grounds start alike; updateFondColor picks one of them at each
    // paint.
    fondColorOn_ = fondColorOff_ = fondColor_ = gris(0.35, 0.85);
    presentLegoColor_ = gris(0.55, 1.0);
    curseurPeriodColor_ = gris(1.0, 0.1);
    // The pale variants colour the legos of rows from another channel, drawn only when every lego
    // is shown.
    passeColor2_ = QColor::fromRgbF(0.65f, 0.74f, 0.65f, 0.6f);
    futurColor2_ = QColor::fromRgbF(0.65f, 0.65f, 0.74f, 0.6f);
    presentLegoColor2_ = gris(0.55, 0.7);

    // The model takes the table as its parent, so it never outlives the elements it reads.
    model_ = new ZEVTableModel(*this);
    setModel(model_);
    // A row that goes before the one picked alone moves it up; its own going ends the pick.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (monoSelectedRow_ > last) {
            monoSelectedRow_ -= last - first + 1;
        } else if (monoSelectedRow_ >= first) {
            monoSelectedRow_ = -1;
            selectedLegoId_ = 0;
        }
    });
    // The menus are built before the type-select, which the destructor removes first.
    construireLesMenus();
    typeSelect_ = std::make_unique<ZEVTypeSelect>(*this);
}

ZEVTableView::~ZEVTableView()
{
    // The type-select's filter goes before anything it reads.
    typeSelect_.reset();
    // Tasks the Scheduler still holds for this table are dropped, so none runs against a destroyed
    // table.
    Scheduler::shared().cancelAll(this);
}

void ZEVTableView::construireLesMenus()
{
    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("RowMenu"));
    legoMenu_ = new QMenu(this);
    legoMenu_->setObjectName(QStringLiteral("LegoMenu"));
    // Each entry goes to one of the two menus in table order, carries its action as data and sends
    // it to menuAction when chosen.
    for (const MenuEntry& e : kMenuEntries) {
        QMenu* menu = e.lego ? legoMenu_ : rowMenu_;
        QAction* a = menu->addAction(QString::fromUtf8(e.title));
        a->setData(int(e.action));
        const ZEVTableMenuAction action = e.action;
        QObject::connect(a, &QAction::triggered, this, [this, action] { menuAction(action); });
    }
    // Closing either menu clears the right-click mark, whether or not an item was chosen.
    for (QMenu* m : {rowMenu_, legoMenu_})
        QObject::connect(m, &QMenu::aboutToHide, this, [this] { disableRightSelectedRow(); });
}

// Binding to a Space leaves selection-view mode and every-lego mode, and takes the front mode from
// the front viewer, or 0 without one.
void ZEVTableView::referencerSpaceController(ZEVSpaceController& space, ZEVFrontViewerServices* frontViewer)
{
    space_ = &space;
    frontViewer_ = frontViewer;
    defaultFrontMode_ = kModeNone;
    siSelectionViewMode_ = false;
    siAllLegos_ = false;
    currentFrontMode_ = frontViewer ? frontViewer->frontMode() : 0;
    setActifCurseur(space.actifCurseur());
}

void ZEVTableView::setLegoHeight(double height, double yOffset)
{
    legoHeight_ = height;
    legoOffset_ = yOffset;
    verticalHeader()->setDefaultSectionSize(std::max(1, int(std::lround(height))));
}

// The array is read in place at each call, not copied. The owner keeps it alive and tells the
// model of each change through reloadData or the row calls.
void ZEVTableView::setElements(const std::vector<ZEVTableElement>* elements) { elements_ = elements; }

// In selection-view mode the front mode stays this one, whatever the front viewer says (see
// frontModeDidChange and drawBackground).
void ZEVTableView::setDefaultFrontMode(int mode)
{
    siSelectionViewMode_ = true;
    defaultFrontMode_ = mode;
    currentFrontMode_ = mode;
}

void ZEVTableView::setColumnIdentifiers(const QStringList& ids) { model_->setColumnIdentifiers(ids); }

void ZEVTableView::setModeColumn(int mode, int column)
{
    // Modes outside 0 to 3 are ignored. A column of -1 leaves the mode without a column.
    if (mode >= 0 && mode < 4)
        modeColumns_[std::size_t(mode)] = column;
}

void ZEVTableView::setModeColumnsFromMarks()
{
    // Indexed by front mode: icon 0, title 1, filter 2, link 3.
    static const char* const marks[4] = {"imageIcon", "imageTitle", "imageFilter", "imageNode"};
    for (int mode = 0; mode < 4; ++mode)
        setModeColumn(mode, int(model_->columnIdentifiers().indexOf(QLatin1String(marks[mode]))));
}

void ZEVTableView::reloadData()
{
    model_->reload();
    viewport()->update();
}

int ZEVTableView::numberOfRows() const { return elements_ ? int(elements_->size()) : 0; }

const ZEVTableElement* ZEVTableView::element(int row) const
{
    // Rows outside the array give null, which every drawing and data path checks before use.
    if (!elements_ || row < 0 || std::size_t(row) >= elements_->size())
        return nullptr;
    return &(*elements_)[std::size_t(row)];
}

void ZEVTableView::setActifCurseur(KELICurseur* curseur)
{
    actifCurseur_ = curseur;
    // Without a Space, the table treats any cursor as Now.
    siNowCurseur_ = !space_ || curseur == space_->nowCurseur();
    viewport()->update();
}

void ZEVTableView::frontModeDidChange()
{
    // The front viewer's mode is followed only outside selection-view mode.
    currentFrontMode_ = siSelectionViewMode_ ? defaultFrontMode_ : (frontViewer_ ? frontViewer_->frontMode() : 0);
    viewport()->update();
}

void ZEVTableView::selectionIsChanging()
{
    // Called before a change lands: the row picked alone and its lego are forgotten until
    // selectionDidChange says otherwise.
    monoSelectedRow_ = -1;
    selectedLegoId_ = 0;
}

void ZEVTableView::selectionDidChange()
{
    // A lego can stay picked only while exactly one row is selected and that row is unchanged.
    if (selectedRowCount() == 1) {
        const int row = selectionModel()->selectedRows().first().row();
        // Another row: the interval picked on the one before is picked no more, nor offers its
        // menu from a row that is not selected.
        if (row != monoSelectedRow_)
            selectedLegoId_ = 0;
        monoSelectedRow_ = row;
    } else {
        monoSelectedRow_ = -1;
        selectedLegoId_ = 0;
    }
    viewport()->update();
}

void ZEVTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // Skipped during the table's own answer below, so the zevClass is not asked about the rows it
    // just gave.
    if (zevClass_ && !siSelectionAnswer_) {
        // The model has its say on every change of the rows before the change stands: the rows it
        // answers are the ones kept.
        std::vector<int> proposed;
        for (const QModelIndex& i : selectionModel()->selectedRows())
            proposed.push_back(i.row());
        std::sort(proposed.begin(), proposed.end());
        // The rows selected before the change: those still selected that were not just added, plus
        // those just dropped. For example, with rows 2 and 3 selected and row 5 added, proposed is
        // {2, 3, 5} and before is {2, 3}.
        std::vector<int> before;
        for (int r : proposed)
            if (!selected.contains(model_->index(r, 0)))
                before.push_back(r);
        // Deselected ranges list every cell, so column 0 counts each row once.
        for (const QModelIndex& i : deselected.indexes())
            if (i.column() == 0)
                before.push_back(i.row());
        std::sort(before.begin(), before.end());
        before.erase(std::unique(before.begin(), before.end()), before.end());
        const std::vector<int> kept =
            zevClass_->selectionIndexesForProposedSelection(*this, proposed, before, QGuiApplication::keyboardModifiers());
        // If the answer is {2, 3}, the selection is replaced by those rows. The nested call this
        // causes only updates the pick; the zevClass hears of the change once, below.
        if (kept != proposed) {
            siSelectionAnswer_ = true;
            selectionModel()->select(rowRuns(*model_, kept, std::max(0, model_->columnCount() - 1)),
                                     QItemSelectionModel::ClearAndSelect);
            siSelectionAnswer_ = false;
        }
    }
    selectionDidChange();
    if (zevClass_ && !siSelectionAnswer_)
        zevClass_->tableViewSelectionDidChange(*this);
}

int ZEVTableView::selectedRowCount() const
{
    QItemSelectionModel* m = selectionModel();
    if (!m || !model())
        return 0;
    // Counted from the runs of whole rows the table selects, without listing every row of a
    // selection of thousands at each change of it; a run of some columns only is counted as Qt
    // counts rows, whole ones.
    const int columns = model()->columnCount(rootIndex());
    std::vector<std::pair<int, int>> runs;
    for (const QItemSelectionRange& r : m->selection()) {
        // A range that does not span every column of the root falls back to Qt's own count.
        if (r.parent() != rootIndex() || r.left() != 0 || r.right() != columns - 1)
            return int(m->selectedRows().size());
        runs.emplace_back(r.top(), r.bottom());
    }
    std::sort(runs.begin(), runs.end());
    int count = 0, end = -1;
    // Overlaps are counted once. For example, runs (0,4), (3,6) and (10,10) give 5, then 6 - 5 + 1
    // = 2, then 1: 8 rows.
    for (const auto& [top, bottom] : runs) {
        if (bottom <= end)
            continue;
        count += bottom - std::max(top, end + 1) + 1;
        end = bottom;
    }
    return count;
}

void ZEVTableView::updateFondColor()
{
    // Searching by typing counts as focus, so the ground stays lit while the search field holds
    // the keys.
    const bool focus = (window() && window()->focusWidget() == this) || siTextSearching();
    fondColor_ = focus ? fondColorOn_ : fondColorOff_;
}

// ---- links by id --------------------------------------------------------------------------------

KELI* ZEVTableView::lienPourId(KELId id) const
{
    // Id 0 never names a link.
    if (id == 0)
        return nullptr;
    // Looked up first without a cursor, then under the active one. A link that is forgotten or
    // erased answers null.
    KELI* lien = KELServeurDeLiens::LienForInt(id, nullptr);
    if (!lien)
        lien = KELServeurDeLiens::LienForInt(id, actifCurseur());
    return siOublie(lien) ? nullptr : lien;
}

KELI* ZEVTableView::selectedLego() const { return lienPourId(selectedLegoId_); }
KELI* ZEVTableView::rightSelectedLego() const { return lienPourId(rightSelectedLegoId_); }
KELI* ZEVTableView::draggingLego() const { return lienPourId(draggingLegoId_); }

void ZEVTableView::setDraggingLego(KELI* lego)
{
    // The lego is kept by id, so a dragged link that goes away reads as none.
    draggingLegoId_ = lego ? lego->idInt() : 0;
    // Ending a drag restores the Space's go-to tag.
    if (!lego && space_)
        space_->restoreGoToTag();
    viewport()->update();
}

bool ZEVTableView::deselectLego()
{
    // Answers true only when a lego was picked and its link still stands.
    const bool avait = selectedLego() != nullptr;
    selectedLegoId_ = 0;
    viewport()->update();
    return avait;
}

void ZEVTableView::disableRightSelectedRow()
{
    // -2 matches no row, so drawRowOverCells draws no right-click outline.
    rightSelectedRow_ = -2;
    rightSelectedLegoId_ = 0;
    viewport()->update();
}

// ---- the ruler ----------------------------------------------------------------------------------

ZEVRulerViewer* ZEVTableView::ruler() const
{
    // Null when there is no Space or its ruler viewer is of another type.
    return space_ ? dynamic_cast<ZEVRulerViewer*>(space_->rulerViewer()) : nullptr;
}

ZEVTlineView* ZEVTableView::strip() const
{
    ZEVRulerViewer* r = ruler();
    return r ? dynamic_cast<ZEVTlineView*>(r->tlineView()) : nullptr;
}

KELICurseur* ZEVTableView::actifCurseur() const
{
    // The Space's own answer wins: an owner that missed a change never shows a stale cursor.
    return space_ && space_->actifCurseur() ? space_->actifCurseur() : actifCurseur_;
}

KELICurseur* ZEVTableView::nowCurseur() const { return space_ ? space_->nowCurseur() : nullptr; }

int ZEVTableView::currentChannelInt() const { return space_ ? int(space_->currentChannelInt()) : 0; }

double ZEVTableView::stripShift() const
{
    // Dates fall at the same window x as on the strip, however the panel is placed or scrolled.
    if (ZEVTlineView* s = strip())
        return viewport()->mapFromGlobal(s->mapToGlobal(QPointF(0, 0))).x();
    // Without a strip, dates are placed from the window's left edge.
    return viewport()->mapFromGlobal(window()->mapToGlobal(QPointF(0, 0))).x();
}

void ZEVTableView::viewWillDraw()
{
    KELICurseur* actif = actifCurseur();
    // Refreshed at each paint, since the Space may have changed its active cursor since
    // setActifCurseur.
    siNowCurseur_ = !space_ || actif == nowCurseur();
    ZEVTlineView* s = strip();
    ZEVRulerViewer* r = ruler();
    ZEVTlineType* axe = r ? r->tlineType() : nullptr;
    const double bound = s ? s->width() : 0.0;
    // The strip's in and out dates span its width, shifted so that each date keeps its window x.
    // Without an axis the scale is the default one, and lego and line drawing check it with
    // valid().
    if (axe)
        scale_ = ZEVLegoScale(axe->inDate(), axe->outDate() - axe->inDate(), bound, stripShift(), 0,
                              std::max(viewport()->width(), 1));
    else
        scale_ = ZEVLegoScale();
    // Without a cursor, the dates of the last one are kept.
    if (actif) {
        curseurNowDate_ = actif->now();
        curseurInDate_ = actif->nowIn();
        curseurOutDate_ = actif->nowOut();
    }
    // Floored so that cursor lines fall on whole pixel columns.
    curseurNowPosition_ = std::floor(scale_.x(curseurNowDate_));
    curseurInPosition_ = std::floor(scale_.x(curseurInDate_));
    curseurOutPosition_ = std::floor(scale_.x(curseurOutDate_));
}

// ---- geometry -----------------------------------------------------------------------------------

QRectF ZEVTableView::rectOfRow(int row) const
{
    // A row spans at least the viewport and follows horizontal scrolling, so its legos move with
    // the cells.
    const double largeur = std::max<double>(viewport()->width(), horizontalHeader()->length());
    return QRectF(-horizontalOffset(), rowViewportPosition(row), largeur, rowHeight(row));
}

QRectF ZEVTableView::rectOfColumn(int column) const
{
    return QRectF(columnViewportPosition(column), 0, columnWidth(column), viewport()->height());
}

bool ZEVTableView::siColonneDeMode(int column) const { return column >= 0 && modeDeColonne(column) != kModeNone; }

int ZEVTableView::modeDeColonne(int column) const
{
    // The first mode mapped to the column wins; a negative column has no mode.
    for (int m = 0; m < 4; ++m)
        if (column >= 0 && modeColumns_[std::size_t(m)] == column)
            return m;
    return kModeNone;
}

KELI* ZEVTableView::legoAtPoint(int row, const QPointF& point)
{
    // The scale is the one from the last viewWillDraw. The first lego, in zevClass order, whose
    // rectangle holds the point is returned.
    if (!zevClass_ || !element(row) || !scale_.valid())
        return nullptr;
    const QRectF rowRect = rectOfRow(row);
    for (KELI* lego : zevClass_->legosForRow(*this, row)) {
        if (siOublie(lego))
            continue;
        const QRectF r =
            legoRectForRow(rowRect, scale_.x(lego->inDate()), scale_.x(lego->outDate()), legoHeight_, legoOffset_);
        if (r.contains(point))
            return lego;
    }
    return nullptr;
}

// ---- drawing ------------------------------------------------------------------------------------

QPixmap ZEVTableView::dragPixmapForRows(const std::vector<int>& rows, int column, QPoint press, QPoint* hotSpot) const
{
    // A handful of rows tell what is dragged; a picture of hundreds would cover the screen.
    constexpr std::size_t kMostRowsShown = 8;
    // The picture shows the pressed column and the next one. For example, column 2 of 5 gives
    // columns 2 and 3, while column 4 shows alone.
    const int columns = model_ ? model_->columnCount() : 0;
    if (column < 0 || column >= columns)
        return {};
    const int last = std::min(column + 1, columns - 1);
    int width = 0;
    for (int c = column; c <= last; ++c)
        width += columnWidth(c);
    std::vector<int> inOrder = rows;
    std::sort(inOrder.begin(), inOrder.end());
    std::vector<int> shown;
    int height = 0;
    // Rows are sorted, those outside the model are skipped, and at most the first 8 are drawn,
    // stacked from the top.
    for (int r : inOrder)
        if (r >= 0 && r < model_->rowCount() && shown.size() < kMostRowsShown) {
            shown.push_back(r);
            height += rowHeight(r);
        }
    if (width <= 0 || height <= 0)
        return {};
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    int y = 0;
    QPoint spot(0, 0);
    const int pressRow = rowAt(press.y());
    for (int r : shown) {
        // The hot spot is the press's offset in its cell, measured in the picture. If the pressed
        // row is not shown, it stays at (0, 0).
        if (r == pressRow)
            spot = QPoint(press.x() - columnViewportPosition(column), y + press.y() - rowViewportPosition(r));
        int x = 0;
        for (int c = column; c <= last; ++c) {
            const QModelIndex index = model_->index(r, c);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = QRect(x, y, columnWidth(c), rowHeight(r));
            if (QAbstractItemDelegate* cell = itemDelegateForIndex(index))
                cell->paint(&p, option, index);
            x += columnWidth(c);
        }
        y += rowHeight(r);
    }
    if (hotSpot)
        *hotSpot = QPoint(std::clamp(spot.x(), 0, width - 1), std::clamp(spot.y(), 0, height - 1));
    return picture;
}

void ZEVTableView::execDragOut(std::unique_ptr<QMimeData> data, const std::vector<int>& rows, int column, QPoint press)
{
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data; the QDrag itself is parented to the table.
    drag->setMimeData(data.release());
    QPoint hotSpot;
    if (const QPixmap picture = dragPixmapForRows(rows, column, press, &hotSpot); !picture.isNull()) {
        drag->setPixmap(picture);
        drag->setHotSpot(hotSpot);
    }
    // Copy for what leaves the program, Link within it.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::LinkAction);
}

void ZEVTableView::paintEvent(QPaintEvent* event)
{
    viewWillDraw();
    const QRectF clip = event->rect();
    const int first = std::max(0, rowAt(int(clip.top())));
    // rowAt gives -1 below the last row, so the paint then runs to the last row.
    int last = rowAt(int(clip.bottom()));
    if (last < 0)
        last = numberOfRows() - 1;
    // For each row, whether its picked lego is also the right-clicked one; the over-cells pass
    // reads this to skip the row outline.
    std::vector<char> selectedRightClicked;
    {
        // This painter closes at the end of its scope, before QTableView opens its own on the same
        // viewport.
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        drawBackground(p, clip);
        for (int r = first; r <= last && numberOfRows() > 0; ++r) {
            bool flag = false;
            drawRowUnderCells(p, r, flag);
            selectedRightClicked.push_back(flag);
        }
    }
    QTableView::paintEvent(event);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    // Bounded by the flags gathered, in case the rows changed during the cell paint.
    for (int r = first; r <= last && std::size_t(r - first) < selectedRightClicked.size(); ++r)
        drawRowOverCells(p, r, selectedRightClicked[std::size_t(r - first)] != 0);
    drawCurseurLines(p);
}

void ZEVTableView::drawBackground(QPainter& p, const QRectF& clip)
{
    updateFondColor();
    p.fillRect(clip, fondColor_);
    // The gradient marks the front viewer's mode column, even in selection-view mode.
    const int mode = frontViewer_ ? frontViewer_->frontMode() : kModeNone;
    if (mode >= 0 && mode < 4 && modeColumns_[std::size_t(mode)] >= 0) {
        const QRectF c = rectOfColumn(modeColumns_[std::size_t(mode)]);
        p.fillRect(c, degrade(c.topLeft(), c.topRight(), {0.35, 0.27, 0.28, 0.35}));
    }
    // While previousColumn_ is a mode column it is shaded, and its mode becomes the current one
    // for this paint.
    if (siColonneDeMode(previousColumn_)) {
        p.fillRect(rectOfColumn(previousColumn_), curseurPeriodColor_);
        currentFrontMode_ = modeDeColonne(previousColumn_);
    } else {
        currentFrontMode_ = siSelectionViewMode_ ? defaultFrontMode_ : mode;
    }
    // The cursor period is shaded only when its out edge lies right of its in edge.
    if (curseurOutPosition_ > curseurInPosition_)
        p.fillRect(QRectF(curseurInPosition_, clip.top(), curseurOutPosition_ - curseurInPosition_, clip.height()),
                   curseurPeriodColor_);
}

void ZEVTableView::drawRowUnderCells(QPainter& p, int row, bool& selectedRightClicked)
{
    const ZEVTableElement* e = element(row);
    if (!e || !space_)
        return;
    // Widened by a pixel on each side so that fills and outlines cover the row's edge pixels.
    const QRectF rowRect = rectOfRow(row).adjusted(-1, 0, 1, 0);
    const KELSharedResources& colours = space_->host().sharedResources();
    // When another cursor is active, each row still shows Now as a one-pixel line.
    if (!siNowCurseur_ && nowCurseur()) {
        const double x = std::floor(scale_.x(nowCurseur()->now()));
        p.fillRect(QRectF(x, rowRect.y(), 1.0, rowRect.height()), colours.nowCurseurColor());
    }
    if (inspectView_ && zevClass_ && frontViewer_) {
        bool selected = false;
        // What counts as a selected row depends on the front mode: icon and title selections are
        // asked of the zevClass, filter and node selections of the Space, and a row without an
        // item has none.
        switch (frontViewer_->frontMode()) {
        case 0:
            selected = zevClass_->isIconRowSelectedForItem(*this, *e);
            break;
        case 1:
            selected = zevClass_->isTitleRowSelectedForItem(*this, *e);
            break;
        case 2:
            selected = e->item && space_->selections().isFilterSelectedForItem(e->item);
            break;
        case 3:
            selected = e->item && space_->selections().isNodeSelectedForItem(e->item);
            break;
        default:
            break;
        }
        if (selected)
            p.fillRect(rowRect, degrade(rowRect.topLeft(), rowRect.bottomLeft(), {0.1, 0.2, 0.21, 0.1}));
    }
    const bool own = e->channelInt() == KELId(currentChannelInt());
    // Legos of rows in another channel are drawn only when every lego is shown, and then in the
    // pale colours.
    if (zevClass_ && scale_.valid() && (own || siAllLegos_)) {
        const KELI* selected = selectedLego();
        const KELI* right = rightSelectedLego();
        const KELI* dragging = draggingLego();
        for (KELI* lego : zevClass_->legosForRow(*this, row)) {
            if (siOublie(lego))
                continue;
            const KELDate in = lego->inDate(), out = lego->outDate();
            const QRectF r = legoRectForRow(rowRect, scale_.x(in), scale_.x(out) - 1.0, legoHeight_, legoOffset_);
            QColor fill, stroke;
            // Other channels' legos are outlined in their fill colour, so only own legos show the
            // active and present outline colours.
            switch (legoCaseFor(in, out, curseurInDate_, curseurOutDate_, curseurNowDate_)) {
            case ZEVLegoCase::Passe:
                fill = stroke = own ? colours.passeColor() : passeColor2_;
                break;
            case ZEVLegoCase::Futur:
                fill = stroke = own ? colours.futurColor() : futurColor2_;
                break;
            case ZEVLegoCase::PasseActif:
                fill = own ? colours.passeColor() : passeColor2_;
                stroke = own ? colours.passeActifColor() : fill;
                break;
            case ZEVLegoCase::FuturActif:
                fill = own ? colours.futurColor() : futurColor2_;
                stroke = own ? colours.futurActifColor() : fill;
                break;
            case ZEVLegoCase::Present:
                fill = own ? presentLegoColor_ : presentLegoColor2_;
                stroke = own ? colours.curseurColor() : fill;
                break;
            }
            double largeur = 1.0;
            // The picked lego is outlined in blue. The dragged one is outlined in white, which
            // wins when a lego is both.
            if (lego == selected) {
                stroke = Qt::blue;
                largeur = 1.5;
                selectedRightClicked = selectedRightClicked || lego == right;
            }
            if (lego == dragging) {
                stroke = Qt::white;
                largeur = 1.5;
            }
            ZEVDrawLego(p, r, fill, stroke, largeur);
        }
    }
    // A dropped row's outline goes under the cells only when it is not filtered. A filtered row
    // gets its outline over the filter fill in drawRowOverCells instead.
    if (zevClass_ && !zevClass_->siFilteredItem(*e, *this) && zevClass_->siDropedItem(*e, *this)) {
        QPainterPath path;
        path.addRoundedRect(rowRect.adjusted(2.0, 4.0, -2.0, -4.0), 3.5, 3.5);
        p.strokePath(path, QPen(Qt::white, 1.0));
    }
}

void ZEVTableView::drawRowOverCells(QPainter& p, int row, bool selectedRightClicked)
{
    const ZEVTableElement* e = element(row);
    if (!e || !space_)
        return;
    const QRectF rowRect = rectOfRow(row).adjusted(-1, 0, 1, 0);
    // A filtered row is covered over its cells, so the fill tints the text as well.
    if (zevClass_ && zevClass_->siFilteredItem(*e, *this)) {
        p.fillRect(rowRect, space_->host().sharedResources().impactedTVItemColor());
        if (zevClass_->siDropedItem(*e, *this)) {
            QPainterPath path;
            path.addRoundedRect(rowRect.adjusted(2.0, 4.0, -2.0, -4.0), 3.5, 3.5);
            p.strokePath(path, QPen(Qt::white, 1.0));
        }
    }
    // The right-clicked row is outlined unless the click was on its picked lego, which already
    // shows as picked.
    if (row == rightSelectedRow_ && !selectedRightClicked) {
        QPainterPath path;
        path.addRoundedRect(rowRect.adjusted(2.0, 1.0, -2.0, -1.0), 5.5, 5.5);
        p.strokePath(path, QPen(Qt::white, 1.0));
    }
}

void ZEVTableView::drawCurseurLines(QPainter& p)
{
    if (!space_ || !scale_.valid())
        return;
    const KELSharedResources& colours = space_->host().sharedResources();
    // The click code from the ruler's view of the active cursor decides which edges take the
    // context colour.
    int code = kClickNone;
    if (ZEVRulerViewer* r = ruler())
        if (auto* v = dynamic_cast<ZEVTlineCurseurView*>(r->curseurViewForCurseur(actifCurseur())))
            code = v->clickPositionForDisplay();
    const double h = viewport()->height();
    auto ligne = [&](double x, double w, const QColor& c) { p.fillRect(QRectF(x, 0, w, h), c); };
    // With Now active, both edges are drawn, the out edge at half width. Any other cursor shows
    // only its in edge.
    if (siNowCurseur_) {
        ligne(curseurInPosition_, 1.0,
              code == kClickIn || code == kClickAll ? colours.contexteColor() : colours.passeActifColor());
        ligne(curseurOutPosition_, 0.5,
              code == kClickAll || code == kClickOut ? colours.contexteColor() : colours.futurActifColor());
    } else {
        ligne(curseurInPosition_, 1.0, code == kClickNone ? colours.passeActifColor() : colours.contexteColor());
    }
    ligne(curseurNowPosition_, 1.0, colours.curseurColor());
}

// ---- menus and forwards -------------------------------------------------------------------------

QMenu* ZEVTableView::menuForRow(int row)
{
    const ZEVTableElement* e = element(row);
    if (!e || !zevClass_)
        return nullptr;
    // Cursor dates and scale are refreshed first, so the zevClass builds the menu from what is now
    // shown.
    viewWillDraw();
    KELI* selected = selectedLego();
    // The lego menu appears only when the right click fell on the picked lego; otherwise the row's
    // menu does.
    if (selected && selectedLegoId_ == rightSelectedLegoId_)
        return zevClass_->updateLegoMenu(legoMenu_, *this, selected);
    return zevClass_->updateRowMenu(rowMenu_, *this, *e);
}

void ZEVTableView::menuAction(ZEVTableMenuAction action)
{
    // The lego passed is the picked one; only DeleteLego uses it.
    if (zevClass_)
        envoyerMenuAction(*zevClass_, action, *this, selectedLego());
}

void ZEVTableView::copy()
{
    if (zevClass_)
        zevClass_->copy(*this);
}

void ZEVTableView::cut()
{
    if (zevClass_)
        zevClass_->cut(*this);
}

void ZEVTableView::paste()
{
    if (zevClass_)
        zevClass_->paste(*this);
}

void ZEVTableView::dragEnterEvent(QDragEnterEvent* event)
{
    // The zevClass picks the drop action, and IgnoreAction refuses the drag; without a zevClass
    // every drag is refused.
    const Qt::DropAction a = zevClass_ ? zevClass_->draggingEntered(event, *this) : Qt::IgnoreAction;
    if (a == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(a);
    event->accept();
}

void ZEVTableView::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction a = zevClass_ ? zevClass_->draggingUpdated(event, *this) : Qt::IgnoreAction;
    if (a == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(a);
    event->accept();
}

void ZEVTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (zevClass_)
        zevClass_->draggingExited(*this);
    event->accept();
}

void ZEVTableView::dropEvent(QDropEvent* event)
{
    // The drop is accepted only when the zevClass performed it.
    if (zevClass_ && zevClass_->performDragOperation(event, *this))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- focus --------------------------------------------------------------------------------------

void ZEVTableView::focusDidChange()
{
    if (frontViewer_)
        frontViewer_->entityWillChange();
    ZEVContextViewerServices* c = space_ ? space_->contextViewer() : nullptr;
    if (!c)
        return;
    // Cancelling before scheduling merges focus changes made within 0.1 s, so leaving one table
    // for another refreshes the context buttons once.
    Scheduler::shared().cancel(c, "majContextButtons");
    Scheduler::shared().perform(c, "majContextButtons", 0.1, [c] { c->majContextButtons(); });
}

void ZEVTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    focusDidChange();
    // The zevClass is told false on focus in and true on focus out.
    if (zevClass_)
        zevClass_->setSiAccepteMajSelectedRows(false, *this);
    viewport()->update();
}

void ZEVTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    focusDidChange();
    if (zevClass_)
        zevClass_->setSiAccepteMajSelectedRows(true, *this);
    viewport()->update();
}

// ---- type-select --------------------------------------------------------------------------------

bool ZEVTableView::siTextSearching() const { return typeSelect_ && typeSelect_->siSearching(); }
void ZEVTableView::showSearchField()
{
    // Does nothing without a type-select, which the destructor removes first.
    if (typeSelect_)
        typeSelect_->show();
}
// False when there is no type-select or it reports no hide.
bool ZEVTableView::hideSearchField() { return typeSelect_ && typeSelect_->hide(); }

} // namespace tallomer
