/*
 * Lays out and paints the rows of an image table, each with a 16:10 thumbnail on the left and a
 * title and fill-colour swatch to its right, and turns presses on those rows into colour edits or
 * file drags. The geometry helpers give the rectangles that both the cell delegate paints into and
 * the table hit-tests, so what is drawn and what is clicked stay in step. On each viewport paint
 * the table asks its back delegate for a widget for each newly visible row and keeps them in
 * views_, dropping those whose rows scroll away. A swatch press hands the table's Edit object to
 * the shared popup controller, and the chosen colour is written back by image rather than by row.
 */
#include "inspectors/images/ZEVBackTableView.h"

#include "inspectors/core/ZEVInspectDrag.h"
#include "inspectors/table/ZEVTableModel.h"
#include "platform/OneLineText.h"
#include "platform/sound/Sound.h"
#include "platform/SystemColours.h"

#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace tallomer {

// ---- geometry ---------------------------------------------------------------------------------

QRectF ZEVBackCellGeometry::imageRectForBounds(const QRectF& cell)
{
    // The height is the cell less an inset above and below, never negative; the width is ceil(1.6
    // × height). A cell that leaves 40 points of height gives a 64 by 40 frame.
    const double h = std::max(0.0, cell.height() - 2 * kImageInset);
    return QRectF(cell.x() + kImageInset, cell.y() + kImageInset, std::ceil(1.6 * h), h);
}

QRectF ZEVBackCellGeometry::textInterior(const QRectF& cell)
{
    // The text area starts one inset right of the thumbnail frame and runs to the cell's right
    // edge; a cell too narrow for the thumbnail gives it zero width, not a negative one.
    const double left = imageRectForBounds(cell).right() + kImageInset;
    return QRectF(left, cell.y(), std::max(0.0, cell.right() - left), cell.height());
}

QRectF ZEVBackCellGeometry::titleFrame(const QRectF& interior, double textHeight)
{
    // The title starts 14 points below the interior's top and the fill-colour row 43 below it,
    // both 4 points in from the left, so they stay apart while the title is at most 29 points
    // high.
    return QRectF(interior.x() + 4, interior.y() + 14, std::max(0.0, interior.width() - 4), textHeight);
}

QRectF ZEVBackCellGeometry::fillColorFrame(const QRectF& interior)
{
    return QRectF(interior.x() + 4, interior.y() + 43, std::max(0.0, interior.width() - 4), kFillColorHeight);
}

QRectF ZEVBackCellGeometry::colorRectForFrame(const QRectF& frame)
{
    // The swatch is the square at the frame's left end, its side the frame's height; painting and
    // swatchRectForRow both use it, so the click area matches the drawn square.
    return QRectF(frame.x(), frame.y(), frame.height(), frame.height());
}

QRectF ZEVBackCellGeometry::colorTitleFrame(const QRectF& frame, double textHeight)
{
    const double x = frame.x() + frame.height() + 4;
    // The text starts 4 points past the square and is centred on the frame's height, rounded down:
    // a frame at y 0 that is 16 high, with 14-point text, puts the text at floor(8 − 7) = 1.
    return QRectF(x, std::floor(frame.y() + frame.height() * 0.5 - textHeight * 0.5), std::max(0.0, frame.right() - x),
                  textHeight);
}

void ZEVPaintColorCell(QPainter& p, const QRectF& frame, const QColor& color, const QString& name, const QFont& font,
                       const QColor& textColor)
{
    const QRectF swatch = ZEVBackCellGeometry::colorRectForFrame(frame);
    // An invalid colour draws neither square nor border, but the name still starts past the
    // square's place.
    if (color.isValid()) {
        p.fillRect(swatch, color);
        p.setPen(QPen(systemLightGrey(), 1.0));
        p.setBrush(Qt::NoBrush);
        // Inset by half a point so the one-point border falls on whole pixels inside the filled
        // square.
        p.drawRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.setFont(font);
    p.setPen(textColor);
    const QFontMetricsF fm(font);
    const QRectF text = ZEVBackCellGeometry::colorTitleFrame(frame, fm.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(name, Qt::ElideRight, text.width()));
}

// ---- the cells --------------------------------------------------------------------------------

ZEVBackCellDelegate::ZEVBackCellDelegate(ZEVBackTableView& table) : QStyledItemDelegate(&table), table_(table) {}

void ZEVBackCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF cell(option.rect);
    const int row = index.row();
    p->save();
    // Cells outside the image column show only their decoration, which may be a pixmap or an icon;
    // an icon is taken at 16 by 16.
    if (index.column() != table_.imageColumn()) {
        // The front-mode marks, drawn 14 points higher than the middle of the row.
        const QVariant v = index.data(Qt::DecorationRole);
        const QPixmap pm = v.value<QPixmap>().isNull() ? v.value<QIcon>().pixmap(16, 16) : v.value<QPixmap>();
        if (!pm.isNull()) {
            const QSizeF s = pm.deviceIndependentSize();
            const QPointF at(cell.center().x() - s.width() / 2, cell.center().y() - s.height() / 2 - ZEVBackCellGeometry::kModeRaise);
            p->drawPixmap(at, pm);
        }
        p->restore();
        return;
    }
    ZEVBackTableViewDelegate* d = table_.backDelegate();
    // The thumbnail fitted in its 16:10 frame.
    const QRectF frame = ZEVBackCellGeometry::imageRectForBounds(cell);
    const QImage thumb = d ? d->thumbnailForRow(table_, row) : QImage();
    // Without a thumbnail, or with an empty one, the frame stays blank. Otherwise the image is
    // scaled to fit the frame, keeping its proportions, and centred in it.
    if (!thumb.isNull() && thumb.width() > 0 && thumb.height() > 0) {
        QSizeF s = QSizeF(thumb.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center().x() - s.width() / 2, frame.center().y() - s.height() / 2, s.width(), s.height());
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(target, thumb);
    }
    // The title as the rows core gives it (font, colour and status prefix), then the swatch.
    const QRectF interior = ZEVBackCellGeometry::textInterior(cell);
    ZEVTableViewClass* zev = table_.zevClass();
    auto valeur = [&](int role) {
        // Without a zevClass every role gives an invalid value, and the fallbacks below apply: the
        // option's font and black.
        return zev ? zev->objectValue(table_, QStringLiteral("item"), row, role) : QVariant();
    };
    const QVariant f = valeur(Qt::FontRole);
    const QFont font = f.isValid() ? f.value<QFont>() : option.font;
    const QVariant c = valeur(Qt::ForegroundRole);
    const QColor couleur = c.isValid() ? c.value<QColor>() : QColor(Qt::black);
    const QFontMetricsF fm(font);
    const QRectF title = ZEVBackCellGeometry::titleFrame(interior, fm.height());
    p->setFont(font);
    p->setPen(couleur);
    // Cut in the middle as every other row and icon title: two pictures named alike to their last
    // words, or apart only by their extension, show apart.
    p->drawText(title, Qt::AlignLeft | Qt::AlignTop,
                fm.elidedText(oneLineText(valeur(Qt::DisplayRole).toString()), Qt::ElideMiddle, title.width()));
    // Without a back delegate no swatch is drawn, although swatchRectForRow still reports its
    // place for presses.
    if (d) {
        const ZEVBackSwatch s = d->swatchForRow(table_, row);
        QFont petite = option.font;
        petite.setPointSizeF(11);
        // The swatch's name is drawn at 11 points in light grey, whatever the title's colour.
        ZEVPaintColorCell(*p, ZEVBackCellGeometry::fillColorFrame(interior), s.color, s.name, petite, systemLightGrey());
    }
    p->restore();
}

// ---- the table --------------------------------------------------------------------------------

class ZEVBackTableView::Edit final : public ZEVBackPopupClient {
public:
    // Passes the popup's outcome back to the table: a choice as success with its colour and name,
    // a cancel as failure with neither.
    explicit Edit(ZEVBackTableView& table) : table_(table) {}
    void colorTableDidChooseColor(const QColor& color, const QString& name) override
    {
        table_.endSwatchEdit(true, color, name);
    }
    void didCancelColorTable() override { table_.endSwatchEdit(false, QColor(), QString()); }

private:
    ZEVBackTableView& table_;
};

ZEVBackTableView::ZEVBackTableView(ZEVInspectViewer& viewer, ZEVInspectView* panel)
    : ZEVInspectTableView(viewer, panel), visibleRows_{0, 0}, edit_(std::make_unique<Edit>(*this))
{
    setObjectName(QStringLiteral("ZEVBackTableView"));
    setItemDelegate(new ZEVBackCellDelegate(*this));
    setLegoHeight(kLegoHeight, kLegoOffset);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every full reload and change of the rows' heights: no cached row widget stays, and the next
    // paint reports the visible rows afresh.
    auto toutRevoir = [this] {
        removeAllCachedViews();
        visibleRows_ = ZEVRowRange{ZEVRowRange::kNotFound, 0};
    };
    QObject::connect(tableModel(), &QAbstractItemModel::modelReset, this, toutRevoir);
    QObject::connect(verticalHeader(), &QHeaderView::sectionResized, this, toutRevoir);
}

ZEVBackTableView::~ZEVBackTableView()
{
    ZEVBackPopupController& popup = ZEVBackPopupController::shared();
    // Only while the popup still reports to this table. The delegate is cleared first, so the
    // cancel that closeAndSendAction sends finds no client and does not call endSwatchEdit on a
    // table being destroyed.
    if (popup.delegate() == edit_.get()) {
        popup.setDelegate(nullptr);
        popup.closeAndSendAction(false);
    }
    views_.clear();
}

ZEVRowRange ZEVBackTableView::rowsInVisibleRect() const
{
    const int n = numberOfRows();
    // An empty table or a viewport with no height gives an empty range at row 0.
    if (n == 0 || viewport()->height() <= 0)
        return {0, 0};
    int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        return {0, 0};
    // When no row lies at the bottom pixel, the range runs to the last row: with 10 rows and
    // rowAt(0) = 3, the range is location 3, length 7.
    if (last < 0)
        last = n - 1;
    return {quint64(first), quint64(last - first + 1)};
}

void ZEVBackTableView::visibleRowsPass()
{
    const ZEVRowRange nouveau = rowsInVisibleRect();
    const ZEVRowRange ancien = visibleRows_;
    // Runs on every viewport paint; when the rows are unchanged and no removal is pending, it
    // returns after one comparison.
    if (nouveau == ancien && !viewsNeedUpdate_)
        return;
    if (!(nouveau == ancien)) {
        visibleRows_ = nouveau;
        // The delegate is told of the change, with both ranges, before any widget is asked for.
        if (backDelegate_)
            backDelegate_->changedVisibleRows(*this, ancien, nouveau);
    }
    viewsNeedUpdate_ = false;
    if (!backDelegate_)
        return;
    if (!(nouveau == ancien)) {
        // Rows that left the range are collected first and removed afterwards, so views_ is not
        // erased from while it is being walked.
        std::vector<int> partis;
        for (const auto& [row, view] : views_)
            if (!nouveau.contains(quint64(row)))
                partis.push_back(row);
        for (int row : partis)
            removeCachedViewForRow(row);
    }
    for (quint64 r = nouveau.location; r < nouveau.location + nouveau.length; ++r) {
        const int row = int(r);
        // A row already in views_ is skipped, even when it is remembered with no widget.
        if (views_.count(row))
            continue;
        QWidget* v = backDelegate_->viewForRow(*this, row);
        if (v) {
            v->setParent(viewport());
            v->show();
        }
        // No widget is remembered as such, so that the row is not asked again while it stays.
        views_[row] = QPointer<QWidget>(v);
    }
    // Asking for the rows' widgets is no reason to come back.
    viewsNeedUpdate_ = false;
}

QWidget* ZEVBackTableView::cachedViewForRow(int row) const
{
    auto it = views_.find(row);
    // Gives null for a row never asked for, for a row whose delegate gave no widget, and for a
    // widget deleted since, because QPointer clears itself.
    return it == views_.end() ? nullptr : it->second.data();
}

void ZEVBackTableView::removeCachedViewForRow(int row)
{
    // Makes the next paint fill rows again even when the visible range is unchanged.
    viewsNeedUpdate_ = true;
    auto it = views_.find(row);
    if (it == views_.end())
        return;
    if (QWidget* v = it->second.data()) {
        v->hide();
        // Deletion waits for the event loop, since this can run from inside the viewport's paint
        // event.
        v->deleteLater();
    }
    views_.erase(it);
}

void ZEVBackTableView::removeAllCachedViews()
{
    for (auto& [row, view] : views_)
        if (QWidget* v = view.data()) {
            v->hide();
            v->deleteLater();
        }
    views_.clear();
}

void ZEVBackTableView::reloadDataForRows(const std::vector<int>& rows, int column)
{
    for (int row : rows) {
        removeCachedViewForRow(row);
        // Each row loses its widget and has its cell repainted, so the next paint asks the
        // delegate for that row again.
        viewport()->update(visualRect(tableModel()->index(row, column)));
    }
}

bool ZEVBackTableView::viewportEvent(QEvent* event)
{
    // The cache follows the visible rows before the base class paints.
    if (event->type() == QEvent::Paint)
        visibleRowsPass();
    return ZEVInspectTableView::viewportEvent(event);
}

// ---- the swatch -------------------------------------------------------------------------------

QRectF ZEVBackTableView::swatchRectForRow(int row) const
{
    // An unknown row, or a cell that is not shown, gives an empty rectangle, which contains no
    // point, so the press goes to the normal handling.
    if (!element(row))
        return {};
    const QRectF cell = visualRect(tableModel()->index(row, imageColumn_));
    if (cell.isEmpty())
        return {};
    return ZEVBackCellGeometry::colorRectForFrame(
        ZEVBackCellGeometry::fillColorFrame(ZEVBackCellGeometry::textInterior(cell)));
}

int ZEVBackTableView::editedRow() const
{
    if (!editingItem_)
        return -1;
    // Every row is scanned for the edited image, so a row that moved during the edit is still
    // found; the result is -1 when nothing is being edited or the image has gone.
    for (int r = 0; r < numberOfRows(); ++r)
        if (element(r)->item == editingItem_)
            return r;
    return -1;
}

void ZEVBackTableView::beginSwatchEdit(int row)
{
    const ZEVTableElement* e = element(row);
    if (!e || !e->item)
        return;
    ZEVBackPopupController& popup = ZEVBackPopupController::shared();
    const QRectF swatch = swatchRectForRow(row);
    // Without a back delegate the popup opens with an invalid colour, which selects no row in its
    // list.
    const QColor color = backDelegate_ ? backDelegate_->swatchForRow(*this, row).color : QColor();
    // The edit keeps its image, not its row: rows that change meanwhile do not redirect it.
    editingItem_ = e->item;
    editingColumn_ = imageColumn_;
    popup.setDelegate(edit_.get());
    // The arrow's tip under the swatch's middle.
    const QPoint at = viewport()->mapToGlobal(QPoint(int(swatch.left()), int(swatch.bottom()) - 16));
    popup.editColor(color, at);
}

void ZEVBackTableView::endSwatchEdit(bool success, const QColor& color, const QString& name)
{
    ZEVBackPopupController& popup = ZEVBackPopupController::shared();
    // Only this table's own edit is detached; an edit that belongs to another table keeps the
    // popup.
    if (popup.delegate() == edit_.get())
        popup.setDelegate(nullptr);
    KELI* item = editingItem_;
    const int column = editingColumn_;
    // The edit state is cleared on every outcome, so editedRow returns -1 afterwards.
    editingItem_ = nullptr;
    editingColumn_ = -1;
    const int row = [&] {
        for (int r = 0; r < numberOfRows(); ++r)
            if (element(r)->item == item)
                return r;
        return -1;
    }();
    // An image gone from the rows meanwhile: the choice has nowhere to go.
    if (success && item && row >= 0 && backDelegate_) {
        // The name is stored first, then the colour, both by item and in the column saved when the
        // edit began.
        backDelegate_->setObjectValue(*this, name, column, item, QStringLiteral("fillColorName"));
        backDelegate_->setObjectValue(*this, color, column, item, QStringLiteral("fillColor"));
    }
    if (row >= 0)
        viewport()->update(visualRect(tableModel()->index(row, imageColumn_)));
}

// ---- presses ----------------------------------------------------------------------------------

void ZEVBackTableView::mousePressEvent(QMouseEvent* event)
{
    // Every press starts with no drag armed and no pressed row; only a left press can set them.
    siPressDragOut_ = false;
    pressRow_ = -1;
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const int row = rowAt(pos.y());
        // A click on a swatch opens the popup and leaves the selection alone.
        if (row >= 0 && swatchRectForRow(row).contains(event->position())) {
            event->accept();
            beginSwatchEdit(row);
            return;
        }
        pressPoint_ = pos;
        pressRow_ = row;
        // A drag out is armed only for a press on a row in the image column, and only where the
        // delegate allows it.
        siPressDragOut_ = row >= 0 && columnAt(pos.x()) == imageColumn_ && backDelegate_ &&
                          backDelegate_->siDragOutAt(*this, pos);
    }
    ZEVInspectTableView::mousePressEvent(event);
}

void ZEVBackTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (siPressDragOut_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag, so one press gives at most one drag; the base class never sees
        // this move.
        siPressDragOut_ = false;
        startDragOut();
        return;
    }
    ZEVInspectTableView::mouseMoveEvent(event);
}

void ZEVBackTableView::startDragOut()
{
    // The selected rows when the press was on one of them, else the pressed one.
    std::vector<KELI*> items;
    std::vector<int> rows;
    bool surSelection = false;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (const ZEVTableElement* e = element(i.row()); e && e->item) {
            items.push_back(e->item);
            rows.push_back(i.row());
            // Notes whether the pressed row is one of the selected rows.
            surSelection = surSelection || i.row() == pressRow_;
        }
    if (!surSelection) {
        items.clear();
        rows.clear();
        if (const ZEVTableElement* e = element(pressRow_); e && e->item) {
            items.push_back(e->item);
            rows.push_back(pressRow_);
        }
    }
    const QList<QUrl> urls = ZEVInspectDrag::fileUrlsForItems(items);
    // When no image has a file, there is a beep and no drag.
    if (urls.isEmpty()) {
        Sound::shared().beep();
        return;
    }
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    ZEVInspectDrag::markAsFrom(*data, *this);
    // The mime data is handed over to the drag, together with the rows, the image column and the
    // press point.
    execDragOut(std::move(data), rows, imageColumn_, pressPoint_);
}

} // namespace tallomer
