/*
 * Draws and drives a table of channels in which each row is a strip of image slots laid along the
 * ruler's timeline, with the channel's name drawn over it. The name is drawn by a delegate that
 * elides it in the middle. paintEvent fills the background and the cursor period, paints each
 * visible row through drawChannelRow, lets QTableView draw the names, then outlines the
 * right-clicked row. A press in a strip can activate or place the Now or Search cursor through the
 * ruler viewer and selects the row. While siMoveEnCours_ is set, moves are forwarded to the ruler,
 * and the release ends that move. referencerChannelClass must run before rows can draw:
 * drawChannelRow returns at once without channelClass_, and the slot gradients are built there.
 */
#include "inspectors/channels/ZEVChannelTableView.h"

#include "look/KELSharedResources.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/channels/ZEVChannelStrip.h"
#include "inspectors/table/ZEVTableModel.h"
#include "platform/Events.h"
#include "platform/ItemViewSteps.h"
#include "platform/Keys.h"
#include "platform/MenuText.h"
#include "platform/OneLineText.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"
#include "ruler/ZEVTlineView.h"
#include "runtime/Log.h"
#include "space/ZEVSpaceController.h"
#include "platform/SystemColours.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>
#include <unordered_map>

namespace tallomer {

namespace {

// Black at the given opacity; used for every shade laid over the slots.
QColor noir(double alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }

constexpr double kW = kZEVChannelSlotWidth;
constexpr double kH = kZEVChannelSlotHeight;

} // namespace

// Uses the model's FontRole font when the index gives one and the style option's font otherwise.
// The text is inset 5 points top and bottom, and the elision width is the width of that inset
// rectangle.
void ZEVChannelTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant font = index.data(Qt::FontRole);
    const QFont f = font.isValid() ? font.value<QFont>() : option.font;
    const QRectF rect = QRectF(option.rect).adjusted(0, 5, 0, -5);
    painter->save();
    painter->setFont(f);
    painter->setPen(Qt::white);
    // Cut in the middle as the other panels' rows are: Channels named alike but for their last
    // words show apart, and a name never runs past the row.
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(f).elidedText(oneLineText(index.data(Qt::DisplayRole).toString()), Qt::ElideMiddle,
                                                  rect.width()));
    painter->restore();
}

// The row menu is created once here and refilled on each right-click by menuForRowAt.
ZEVChannelTableView::ZEVChannelTableView(ZEVInspectViewer& viewer, ZEVInspectView* panel)
    : ZEVInspectTableView(viewer, panel)
{
    setObjectName(QStringLiteral("ZEVChannelTableView"));
    setItemDelegate(new ZEVChannelTextCell(this));
    setLegoHeight(kRowHeight, 0.0);
    setColumnIdentifiers({QStringLiteral("identity")});
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selected row is drawn by the row drawing itself: the style paints no highlight over it.
    QPalette pal = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Highlight, Qt::transparent);
    setPalette(pal);
    channelRowMenu_ = new QMenu(this);
    channelRowMenu_->setObjectName(QStringLiteral("ChannelRowMenu"));
    // -2 fails paintEvent's r >= 0 test, so once the menu hides the next repaint draws no outline.
    QObject::connect(channelRowMenu_, &QMenu::aboutToHide, this, [this] {
        rightRow_ = -2;
        viewport()->update();
    });
}

ZEVChannelTableView::~ZEVChannelTableView() = default;

void ZEVChannelTableView::referencerChannelClass(ZEVChannelClass* model)
{
    channelClass_ = model;
    for (int i = 0; i < 8; ++i) {
        for (bool sel : {false, true}) {
            const double a = (sel ? 0.39 : 0.49) - 0.03 * i;
            QLinearGradient g(QPointF(0, 0), QPointF(kW, 0));
            g.setColorAt(0.0, noir(a));
            g.setColorAt(0.1, noir(a));
            g.setColorAt(1.0, noir(a - 0.03));
            (sel ? selGradients_ : gradients_)[std::size_t(i)] = g;
        }
    }
}

// Null when there is no space controller or when its ruler viewer is not a ZEVRulerViewer.
ZEVRulerViewer* ZEVChannelTableView::rulerViewer() const
{
    ZEVSpaceController* s = spaceController();
    return s ? dynamic_cast<ZEVRulerViewer*>(s->rulerViewer()) : nullptr;
}

// Maps a date to viewport x as shift + relative coordinate × bound; for example shift 10, bound
// 800 and relative 0.25 give 210. Returns nullopt without a timeline type or with an invalid
// scale.
std::optional<double> ZEVChannelTableView::xForDate(KELDate date) const
{
    ZEVRulerViewer* r = rulerViewer();
    ZEVTlineType* axe = r ? r->tlineType() : nullptr;
    if (!axe || !scale().valid())
        return std::nullopt;
    return scale().shift() + axe->relativeCoordinateForDate(date) * scale().bound();
}

// Turns on the vertical pointer line that drawChannelRow draws; mouseReleaseEvent turns it off
// again.
void ZEVChannelTableView::mouseMovedAtPoint(const QPointF& point)
{
    pointerPosition_ = point;
    siPointerVertical_ = true;
    viewport()->update();
}

// A zero id, no space, or an id the link server cannot resolve under the active cursor all give an
// invalid QColor, which callers test before filling.
QColor ZEVChannelTableView::colorForColorInt(KELId colorInt) const
{
    ZEVSpaceController* s = spaceController();
    KELI* item = colorInt && s ? KELServeurDeLiens::LienForInt(colorInt, s->actifCurseur()) : nullptr;
    return item ? s->colorForColorItem(item) : QColor();
}

// The image is placed at the vignette's own offset inside the slot whose top-left is x, y.
void ZEVChannelTableView::drawVignette(QPainter& p, const ZEVChannelVignette& v, double x, double y)
{
    const QColor c = colorForColorInt(v.colorInt);
    if (c.isValid())
        p.fillRect(QRectF(x, y, kW, kH), c);
    if (!v.image.isNull())
        p.drawImage(QPointF(x + v.point.x(), y + v.point.y()), v.image);
}

// ---- drawing ------------------------------------------------------------------------------------

void ZEVChannelTableView::paintEvent(QPaintEvent* event)
{
    viewWillDraw();
    const QRectF clip = event->rect();
    {
        // The block ends this painter before QTableView::paintEvent opens its own painter on the
        // same viewport.
        QPainter p(viewport());
        updateFondColor();
        p.fillRect(clip, fondColor());
        // An Out position equal to or before In draws no period band.
        if (curseurOutPosition() > curseurInPosition())
            p.fillRect(
                QRectF(curseurInPosition(), clip.top(), curseurOutPosition() - curseurInPosition(), clip.height()),
                curseurPeriodColor());
        // rowAt gives -1 past the last row, so the last visible row falls back to the final row.
        const int first = std::max(0, rowAt(int(clip.top())));
        int last = rowAt(int(clip.bottom()));
        if (last < 0)
            last = numberOfRows() - 1;
        for (int r = first; r <= last; ++r)
            drawChannelRow(p, r);
    }
    // The names, over the strips.
    QTableView::paintEvent(event);
    // The outline is painted after the names so it lies over them; rightRow_ is set by
    // menuForRowAt.
    const int r = rightRow_;
    if (r >= 0 && r < numberOfRows()) {
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF row(0, rowViewportPosition(r), viewport()->width(), rowHeight(r));
        QPainterPath path;
        path.addRoundedRect(row.adjusted(2, 4, -2, -4), 5.5, 5.5);
        p.strokePath(path, QPen(Qt::white, 1.0));
    }
}

// Lays out slots from left to right, each showing the model's image and colour for the date at its
// x, shaded by position. One highlighted vignette is then drawn on top: the pointer's, then the
// right zone's, then the active cursor's, in that order of precedence. When the active cursor is
// not Now, a 1-point Now line is drawn last.
void ZEVChannelTableView::drawChannelRow(QPainter& p, int row)
{
    ZEVSpaceController* space = spaceController();
    KELI* canal = channelClass_ ? channelClass_->channelForRow(row) : nullptr;
    if (!canal || !space)
        return;
    const double y0 = rowViewportPosition(row);
    const double W = viewport()->width();
    const double H = rowHeight(row);
    const bool selected = selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
    const KELSharedResources& couleurs = space->host().sharedResources();
    // Cleared for every row drawn; it is set again below only for the right-end zone.
    siPointerADroite_ = false;
    if (selected)
        p.fillRect(QRectF(0, y0, W, H), systemLightGrey());

    ZEVRulerViewer* r = rulerViewer();
    ZEVTlineType* axe = r ? r->tlineType() : nullptr;
    KELICurseur* now = space->nowCurseur();
    KELICurseur* search = space->searchCurseur();
    KELICurseur* actif = space->actifCurseur();
    const std::optional<double> nowX = now ? xForDate(now->now()) : std::nullopt;
    // The !(bound > 0) form also rejects NaN. This guard also keeps dateAt from dividing by zero.
    if (!axe || !nowX || !actif || !(scale().bound() > 0))
        return;
    const double shift = scale().shift();
    const double bound = scale().bound();
    // xForDate has already succeeded for nowX with the same timeline and scale, so dereferencing
    // it here yields a value.
    const double searchX = search ? *xForDate(search->now()) : -1e9;
    // Same mapping as xForDate, but floored so it lines up with the floored slot positions.
    const double actifX = std::floor(axe->relativeCoordinateForDate(actif->now()) * bound) + shift;
    // The inverse of xForDate: viewport x back to a date.
    auto dateAt = [&](double x) { return axe->dateForRelativeCoordinate((x - shift) / bound); };
    const double px = pointerPosition_.x();
    const KELId id = canal->idInt();

    // The slot grid starts at an x derived from Now's x, and its count is derived from the
    // viewport width; slot i sits at s0 + i·kW.
    const double s0 = ZEVChannelFirstSlot(*nowX);
    const int n = ZEVChannelSlotCount(W);
    channelClass_->willDisplay();
    // imageForDate reads and rewrites colorInt, so each call starts from the previous slot's
    // colour id.
    KELId colorInt = 0;
    Vignette pointeur, zone, active;
    bool dansLaZone = false;
    // Wraps a date's image, offset and colour into a vignette marked present at x.
    auto lookup = [&](KELDate d, double x) {
        Vignette v;
        v.v.colorInt = colorInt;
        v.v.image = channelClass_->imageForDate(d, id, &v.v.point, &colorInt);
        v.v.colorInt = colorInt;
        v.x = x;
        v.siLa = true;
        return v;
    };
    // True when the vignette has both an image and a colour, or neither; false when it has only
    // one.
    auto pleinOuVide = [](const Vignette& v) { return v.v.image.isNull() == (v.v.colorInt == 0); };
    for (int i = 0; i < n; ++i) {
        const double x = s0 + kW * i;
        const double fx = std::floor(x);
        QPointF point;
        const QImage image = channelClass_->imageForDate(dateAt(x), id, &point, &colorInt);
        const QColor c = colorForColorInt(colorInt);
        if (c.isValid())
            p.fillRect(QRectF(fx, y0, kW, kH), c);
        if (!image.isNull())
            p.drawImage(QPointF(fx + point.x(), y0 + point.y()), image);
        // The gradient's start and stop are moved onto this slot; its alpha values stay as built.
        if (i < 8) {
            QLinearGradient g = (selected ? selGradients_ : gradients_)[std::size_t(i)];
            g.setStart(fx, 0);
            g.setFinalStop(fx + kW, 0);
            p.fillRect(QRectF(fx, y0, kW, kH), g);
        } else {
            p.fillRect(QRectF(fx, y0, kW, kH), noir(selected ? 0.15 : 0.25));
        }
        // With the pointer in the right-end zone and no press, no pointer slot is tracked.
        // Instead, the slot holding the active cursor is looked up and shown at the right end.
        if (ZEVChannelSiZoneDroite(px, W) && !siMouseDown_) {
            dansLaZone = true;
            if (x < actifX && actifX < x + kW) {
                zone = lookup(actif->now(), W - kW);
                siPointerADroite_ = pleinOuVide(zone);
            }
        } else if (x < px && px < x + kW) {
            siPointerNow_ = ZEVChannelSiPresNow(px, *nowX);
            siPointerSearch_ = !siPointerNow_ && search && ZEVChannelSiPresSearch(px, searchX);
            if (siPointerNow_)
                pointeur = lookup(now->now(), std::floor(*nowX));
            else if (siPointerSearch_)
                pointeur = lookup(search->now(), std::floor(searchX));
            else
                pointeur = lookup(dateAt(px), std::floor(px));
        }
        // With a negative pointer x, the active cursor's slot is shown, but only when pleinOuVide
        // holds for it.
        if (px < 0 && x < actifX && actifX < x + kW) {
            Vignette v = lookup(actif->now(), actifX);
            if (pleinOuVide(v))
                active = v;
        }
    }

    if (pointeur.siLa) {
        drawVignette(p, pointeur.v, pointeur.x, y0);
        const QRectF box(pointeur.x, y0, kW, kH);
        if (!selected)
            p.fillRect(box, noir(0.15));
        // A 1-point white line marks the pointer. Near Now it is 3 points wide in the Now colour,
        // and near Search it is 3 points wide in the Search colour, but only while Now is active.
        if (!siMouseDown_ && siPointerVertical_) {
            QColor ligne = Qt::white;
            QRectF trait(pointeur.x, y0, 1, H);
            if (siPointerNow_) {
                ligne = couleurs.nowCurseurColor();
                trait = QRectF(pointeur.x - 1, y0, 3, H);
            } else if (siPointerSearch_ && actif == now) {
                ligne = couleurs.searchCurseurColor();
                trait = QRectF(pointeur.x - 1, y0, 3, H);
            }
            p.fillRect(trait, ligne);
            if (selected) {
                p.setPen(QPen(ligne, 1.0));
                p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
            }
        } else if (selected) {
            p.setPen(QPen(couleurs.curseurColor(), 1.0));
            p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    } else if (siPointerADroite_) {
        drawVignette(p, zone.v, W - kW, y0);
        const QRectF box(W - kW, y0, kW, kH);
        const bool sousLaSouris = rowAt(int(pointerPosition_.y())) == row;
        if (!selected && !sousLaSouris)
            p.fillRect(box, noir(0.5));
        p.fillRect(QRectF(W - 51, y0, 5, H), selected ? QColor(Qt::white) : systemGrey());
        if (selected) {
            p.setPen(QPen(Qt::white, 1.0));
            p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    } else if (dansLaZone) {
        // The pointer is in the zone but no slot qualified: the flag is still set and only the bar
        // is drawn.
        siPointerADroite_ = true;
        p.fillRect(QRectF(W - 51, y0, 5, H), selected ? QColor(Qt::white) : systemGrey());
    } else if (active.siLa) {
        drawVignette(p, active.v, active.x, y0);
        const QRectF box(active.x, y0, kW, kH);
        if (selected) {
            p.setPen(QPen(couleurs.curseurColor(), 1.0));
            p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            p.fillRect(box, noir(0.15));
        }
    }
    // now is non-null here, since nowX had a value.
    if (actif != now)
        p.fillRect(QRectF(std::floor(axe->relativeCoordinateForDate(now->now()) * bound) + shift, y0, 1, H),
                   couleurs.nowCurseurColor());
}

// ---- mouse --------------------------------------------------------------------------------------

void ZEVChannelTableView::selectRowAlone(int row)
{
    // Out-of-range rows are ignored. ClearAndSelect with Rows leaves this row as the only selected
    // and current one, then scrolls it into view.
    if (row < 0 || row >= numberOfRows() || !selectionModel())
        return;
    const QModelIndex i = tableModel()->index(row, 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

void ZEVChannelTableView::dragToRuler(QMouseEvent* event)
{
    ZEVRulerViewer* r = rulerViewer();
    if (!r || !window())
        return;
    // The copy's scene position is the pointer in window coordinates, which is what the ruler
    // receives. A press starts a drag there; any other event continues the entity drag.
    const QPointF w = viewport()->mapTo(window(), event->position());
    QMouseEvent e(event->type(), event->position(), w, event->globalPosition(), event->button(), event->buttons(),
                  event->modifiers());
    if (event->type() == QEvent::MouseButtonPress)
        r->draggWithEvent(&e);
    else
        r->draggEntityWithEvent(&e);
}

void ZEVChannelTableView::mousePressEvent(QMouseEvent* event)
{
    // Another button while the left one drags the Search cursor is the drag's: its menu would
    // take the left release, and the ruler's move would never end.
    if (events::otherButtonDuringDrag(*event)) {
        event->accept();
        return;
    }
    // popup does not block; the menu's aboutToHide later clears the outline.
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (QMenu* m = menuForRowAt(event->position()))
            m->popup(event->globalPosition().toPoint());
        return;
    }
    // Ignored so the event goes on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    viewWillDraw();
    const QPointF pos = event->position();
    const int row = rowAt(int(std::floor(pos.y())));
    // Set at every press, so a release without movement keeps the pointer x.
    siMouseDraggedInside_ = true;
    ZEVSpaceController* space = spaceController();
    // The right-end zone only selects the row.
    if (!ZEVChannelSiZoneDroite(pos.x(), viewport()->width()) && space) {
        siMouseDown_ = true;
        siMouseDragged_ = false;
        siMoveEnCours_ = false;
        ZEVRulerViewer* r = rulerViewer();
        ZEVTlineType* axe = r ? r->tlineType() : nullptr;
        KELICurseur* now = space->nowCurseur();
        KELICurseur* search = space->searchCurseur();
        KELICurseur* actif = space->actifCurseur();
        const std::optional<double> nowX = now ? xForDate(now->now()) : std::nullopt;
        // Every cursor action needs a ruler that accepts moves, a timeline, Now's x, and both the
        // Search and active cursors.
        if (r && axe && nowX && search && actif && r->siAccepteDeplacement()) {
            const bool nowActif = actif == now;
            const bool presNow = ZEVChannelSiPresNow(pos.x(), *nowX);
            const bool presSearch = ZEVChannelSiPresSearch(pos.x(), *xForDate(search->now()));
            const KELDate t = actif->now();
            // Inclusive at both ends of the timeline's In..Out range.
            const bool dansLaPlage = axe->inDate() <= t && t <= axe->outDate();
            const std::optional<KELDate> date =
                ZEVChannelDateForStripX(pos.x() - scale().shift(), scale().bound(), axe->inDate(), axe->lenght());
            // The four flags choose one action: nothing, activate Now, activate Search, place
            // Search at the pressed date, or drag Search from where it is.
            switch (ZEVChannelPressFor(nowActif, presNow, presSearch, dansLaPlage)) {
            case ZEVChannelPress::Rien:
                break;
            case ZEVChannelPress::ActiverNow:
                r->userChangeActifCurseur(now);
                break;
            case ZEVChannelPress::ActiverSearch:
                r->userChangeActifCurseur(search);
                r->displayRuler();
                break;
            case ZEVChannelPress::PlacerSearch:
                // A strip without width gives no date: the press only selects the row.
                if (!date)
                    break;
                if (nowActif)
                    r->userChangeActifCurseur(search);
                r->setClickPositionForDisplay(search, 4);
                // The move only starts if the ruler agrees. siMoveEnCours_ then makes
                // mouseMoveEvent forward drags and mouseReleaseEvent end the move.
                if (r->userInitieDeplacementCurseur()) {
                    siMoveEnCours_ = true;
                    r->userPlaceCurseurToDate(*date);
                }
                r->displayRuler();
                break;
            case ZEVChannelPress::SuivreSearch:
                r->setClickPositionForDisplay(search, 4);
                if (r->userInitieDeplacementCurseur()) {
                    siMoveEnCours_ = true;
                    dragToRuler(event);
                }
                break;
            }
        }
    }
    // A row that is already the only selected one is not reselected or scrolled to again.
    if (row >= 0 && !(selectionModel() && selectionModel()->isRowSelected(row, QModelIndex()) &&
                      selectionModel()->selectedRows().size() == 1))
        selectRowAlone(row);
    viewport()->update();
}

// The second press of a double click takes the same path as a single press.
void ZEVChannelTableView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ZEVChannelTableView::mouseMoveEvent(QMouseEvent* event)
{
    // siMouseDown_ is set only by presses outside the right zone, so other moves, hovering among
    // them, go to the base view.
    if (!(event->buttons() & Qt::LeftButton) || !siMouseDown_) {
        ZEVInspectTableView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    siMouseDragged_ = true;
    pointerPosition_ = event->position();
    const double y = event->position().y();
    // Inside the viewport the selection follows the pointer across rows. Outside it, the flag
    // makes the release move the pointer x away.
    if (y > 0 && y < viewport()->height()) {
        siMouseDraggedInside_ = true;
        const int row = rowAt(int(std::floor(y)));
        if (row >= 0 && !(selectionModel() && selectionModel()->isRowSelected(row, QModelIndex())))
            selectRowAlone(row);
    } else {
        siMouseDraggedInside_ = false;
    }
    if (siMoveEnCours_)
        dragToRuler(event);
    viewport()->update();
}

void ZEVChannelTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // Same rule as in mousePressEvent.
    if (events::otherButtonDuringDrag(*event)) {
        event->accept();
        return;
    }
    event->accept();
    // This also turns on the pointer line, which is turned off again before returning.
    mouseMovedAtPoint(event->position());
    if (!siMouseDown_)
        return;
    ZEVSpaceController* space = spaceController();
    // Only a move this press started is ended here: another one (an animation, a drag on the
    // strip) goes on.
    if (siMoveEnCours_)
        if (ZEVRulerViewer* r = rulerViewer())
            r->userTermineDeplacementCurseur();
    siMoveEnCours_ = false;
    // History is added after each press that set siMouseDown_, whether or not a cursor moved.
    if (space)
        space->addToHistory();
    // After a drag, the selected row is scrolled back into view.
    if (siMouseDragged_ && selectionModel() && !selectionModel()->selectedRows().isEmpty())
        scrollTo(selectionModel()->selectedRows().first());
    // The pointer x is replaced so later paints no longer treat the last x inside the view as the
    // pointer's.
    if (!siMouseDraggedInside_)
        pointerPosition_.setX(kPointerDraggedOut);
    siPointerVertical_ = false;
    viewport()->update();
    siMouseDown_ = false;
    siMouseDragged_ = false;
}

QMenu* ZEVChannelTableView::menuForRowAt(const QPointF& point)
{
    // Rows without a channel, including -1 below the last row, give no menu, so the press shows
    // nothing.
    const int row = rowAt(int(std::floor(point.y())));
    KELI* canal = channelClass_ ? channelClass_->channelForRow(row) : nullptr;
    if (!canal)
        return nullptr;
    viewWillDraw();
    // Moves the pointer off the strip, so no pointer vignette is drawn while the menu shows.
    mouseMovedAtPoint(QPointF(kPointerGone, 0));
    channelRowMenu_->clear();
    const bool siSelectionnee = selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
    const QString nom = menuName(QString::fromStdString(channelClass_->nameOfChannelForRow(row)));
    // An already selected row's entry is checked and disabled; otherwise "Set" selects the row
    // alone.
    QAction* choix = channelRowMenu_->addAction(siSelectionnee ? QStringLiteral("\"%1\"").arg(nom)
                                                               : QStringLiteral("Set \"%1\"").arg(nom));
    choix->setCheckable(true);
    choix->setChecked(siSelectionnee);
    choix->setEnabled(!siSelectionnee);
    QObject::connect(choix, &QAction::triggered, this, [this, row] { selectRowAlone(row); });
    channelRowMenu_->addSeparator();
    QAction* maintenant = channelRowMenu_->addAction(QStringLiteral("Now"));
    maintenant->setData(qlonglong(2000009));
    // Highlighted, the menu's preview makes the Now cursor active.
    maintenant->setProperty("tag", qlonglong(2000009));
    QObject::connect(maintenant, &QAction::triggered, this, [this] {
        if (ZEVSpaceController* s = spaceController())
            s->gotoPreviousFromLien(nullptr);
    });
    channelRowMenu_->addSeparator();
    ZEVTableElement e{canal, nullptr};
    // The right-clicked row is outlined while its menu shows.
    rightRow_ = row;
    // The model adds its own entries after these. The menu it returns is the one mousePressEvent
    // pops up.
    return channelClass_->updateRowMenu(channelRowMenu_, *this, e);
}

void ZEVChannelTableView::selectAll()
{
    // After the base selection, the space is told so it can update from the new channel set.
    QTableView::selectAll();
    if (ZEVSpaceController* s = spaceController())
        s->updateChannelWithIdentitySet();
}

// ---- keys ---------------------------------------------------------------------------------------

void ZEVChannelTableView::keyPressEvent(QKeyEvent* event)
{
    // Key presses during a text search are logged and dropped.
    if (siTextSearching()) {
        logLine(QStringLiteral("ZEVChannelTableView  text searching: %1   Ne devrait jamais passer par là !!!")
                    .arg(event->text())
                    .toStdString());
        return;
    }
    ZEVSpaceController* space = spaceController();
    const bool meta = event->modifiers() & Qt::MetaModifier;
    // Meta with Up or Down walks the menu history. Plain Up and Down step the selection, passing
    // true only for Down, then take the default handling.
    switch (event->key()) {
    case Qt::Key_Up:
        if (meta) {
            if (space)
                space->menuHistoryNext();
        } else {
            startArrowStepAtTheSelection(*this, event->key() == Qt::Key_Down);
            QTableView::keyPressEvent(event);
        }
        return;
    case Qt::Key_Down:
        if (meta) {
            if (space)
                space->menuHistoryPrevious();
        } else {
            startArrowStepAtTheSelection(*this, event->key() == Qt::Key_Down);
            QTableView::keyPressEvent(event);
        }
        return;
    // Left and Right go to the space's clean-previous and clean-next actions whatever the
    // modifiers.
    case Qt::Key_Left:
        if (space)
            space->host().menuAction(ZEVSpaceMenuAction::SpaceCleanPrevious);
        return;
    case Qt::Key_Right:
        if (space)
            space->host().menuAction(ZEVSpaceMenuAction::SpaceCleanNext);
        return;
    // Any other key goes to the timeline view's keyDown. When the ruler's timeline view is not a
    // ZEVTlineView, the key is dropped and not passed to the base.
    default: {
        ZEVRulerViewer* r = rulerViewer();
        if (auto* s = r ? dynamic_cast<ZEVTlineView*>(r->tlineView()) : nullptr)
            s->keyDown(event);
        return;
    }
    }
}

void ZEVChannelTableView::wheelEvent(QWheelEvent* event)
{
    QWidget* panel = parentWidget();
    // Without the Command modifier, or without a parent, the base scrolls the table.
    if (!(event->modifiers() & keys::kCommand) || !panel) {
        ZEVInspectTableView::wheelEvent(event);
        return;
    }
    // The wheel is re-sent synchronously to the parent panel at the position mapped into its
    // coordinates.
    QWheelEvent auPanneau = events::wheelEventAt(*event, viewport()->mapTo(panel, event->position()));
    QCoreApplication::sendEvent(panel, &auPanneau);
    event->accept();
}

} // namespace tallomer
