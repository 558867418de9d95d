/*
 * Lets the user place a batch of files on the desk by carrying a floating grid of their icons and
 * titles, then finds or makes an Object for each file and shows its icon view where its cell lay.
 * startWithURLs filters the paths, builds a ZEVCollectGrid holding the geometry in y-up viewport
 * units, and adds an overlay widget over the desk canvas whose view and cells mirror that grid.
 * The overlay's event filter feeds pointer moves to the grid, which drifts toward the pointer and
 * adds or drops a column when it meets the limit rect's left or right edge, calling back
 * syncWidget to animate the view. A click or Return leads through stopWithSuccess(true) to place,
 * while Esc cancels; both tear the overlay down and clear the go-to mode set at the start. Alerts
 * for refused and vanished files run later from the shared Scheduler under the viewer, whose
 * destructor cancels them.
 */
#include "desk/viewer/ZEVCollectViewer.h"

#include "look/KELSharedResources.h"
#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVDeskIds.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/pasteboard/ZEVPasteboard.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "desk/viewer/ZEVImportLookups.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVItemViewForDesks.h"
#include "services/ZEVItemViewerForDesks.h"
#include "services/ZEVSpaceForDeskViewers.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/ZEVAlert.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>
#include <sys/stat.h>
#include <cmath>

namespace tallomer {

// Derives every cell measure from the desk grid unit g (1 when g is not positive) and the icon
// size. With g = 10 and iconSize = 40: carre 40, textToImage ceil(3.6) = 4, protoSize 70 × 90,
// imageFrame at (15, 45) sized 40 × 40, in y-up cell coordinates above the title band.
ZEVCollectMeasures ZEVCollectMeasures::make(double g, double iconSize)
{
    ZEVCollectMeasures m;
    m.grid = float(g > 0 ? g : 1.0);
    m.carre = 4 * m.grid;
    m.textToImage = std::ceil(36.0f / m.grid);
    m.protoSize = QSizeF(3 * m.grid + iconSize, m.grid + m.textToImage * m.grid + iconSize);
    m.imageFrame = QRectF(1.5 * m.grid, m.textToImage * m.grid + 0.5 * m.grid, m.carre, m.carre);
    return m;
}

// Columns × rows for n cells, widest at 7 × 5: n = 5 gives 3 × 2, n = 13 gives 4 × 4, and anything
// above 30 gets 35 cells. n = 0 falls through to 2 × 2.
QSize collectShape(std::size_t n)
{
    if (n == 1)
        return {1, 1};
    if (n == 2)
        return {2, 1};
    if (n <= 4)
        return {2, 2};
    if (n <= 6)
        return {3, 2};
    if (n <= 9)
        return {3, 3};
    if (n <= 12)
        return {4, 3};
    if (n <= 16)
        return {4, 4};
    if (n <= 20)
        return {5, 4};
    if (n <= 25)
        return {5, 5};
    if (n <= 30)
        return {6, 5};
    return {7, 5};
}

// ---------------------------------------------------------------------------------------------
// The grid's rules

ZEVCollectGrid::ZEVCollectGrid(const ZEVCollectMeasures& m, std::size_t nbOfObjects, const QPointF& location,
                               const ZEVLimitRect& limit)
    : m_(m), nbOfObjects_(nbOfObjects), limit_(limit)
{
    // The frame is centred on the given location: five files in 70 × 90 cells at (500, 400) give 3
    // × 2 cells and the frame (395, 310, 210, 180).
    const QSize shape = collectShape(nbOfObjects);
    columns_ = unsigned(shape.width());
    rows_ = unsigned(shape.height());
    const double w = columns_ * m_.protoSize.width();
    const double h = rows_ * m_.protoSize.height();
    frame_ = QRectF(location.x() - w / 2, location.y() - h / 2, w, h);
    // Also sets the column and row caps and the edge flags before the first move.
    setPreviousLocation(location);
}

ZEVCollectGrid::~ZEVCollectGrid()
{
    // A pending _resizeStop would otherwise still be queued for this grid; the check skips the
    // cancel when no shared scheduler exists.
    if (Scheduler::hasShared())
        Scheduler::shared().cancelAll(this);
}

// cx is the x of the centre of the first column's image and lastX the same for the last column.
// With frame x 395, an imageFrame at x 15 and 40 wide, and three 70-wide columns: cx 430, lastX
// 570.
void ZEVCollectGrid::edges(double* cx, double* lastX) const
{
    *cx = frame_.x() + m_.imageFrame.x() + m_.imageFrame.width() / 2;
    *lastX = *cx + (columns_ - 1) * m_.protoSize.width();
}

void ZEVCollectGrid::setPreviousLocation(const QPointF& p)
{
    // The pointer point the next move's delta is measured from.
    last_ = p;
    // A window narrower or lower than one cell still has one column and one row: the cells are
    // counted modulo their number.
    maxColumns_ = std::max(1u, unsigned(std::max(0.0f, std::floor(float(limit_.maxX - limit_.minX) /
                                                                    float(m_.protoSize.width())))));
    // Rows are capped the same way: a limit 400 high with 90-high cells allows 4, as 600 wide with
    // 70-wide cells allows 8 columns.
    maxRows_ = std::max(1u, unsigned(std::max(0.0f, std::floor(float(limit_.maxY - limit_.minY) /
                                                                 float(m_.protoSize.height())))));
    double cx = 0, lastX = 0;
    edges(&cx, &lastX);
    // The flags start true when the grid already crosses an edge where it appears, so the first
    // move does not add or drop a column for that crossing; mouseMoved acts only when a flag turns
    // from false to true.
    siLimitLeft_ = cx < limit_.minX;
    siLimitRight_ = lastX > limit_.maxX;
}

void ZEVCollectGrid::mouseMoved(const QPointF& p)
{
    // While a reshape is under way the frame stays put and only the pointer is recorded, so the
    // next move measures its delta from the latest point.
    if (siResizing_) {
        last_ = p;
        return;
    }
    const double g = m_.grid;
    // First the frame follows the pointer's delta.
    double x = frame_.x() + (p.x() - last_.x());
    double y = frame_.y() + (p.y() - last_.y());
    // dx is how far the left edge is from centring the frame on the pointer; the frame closes a
    // 1/g share of that gap per move and lands on a whole unit, so a grid that lost the pointer
    // drifts back under it. With g = 10, x 395, width 210, pointer x 520 and no delta: the centred
    // left is 415, dx 20, x becomes ceil(397) = 397. Gaps within one unit are left alone.
    const double dx = (p.x() - frame_.width() / 2) - x;
    if (dx > 1)
        x = std::ceil(x + dx / g);
    else if (dx < -1)
        x = std::floor(x + dx / g);
    // The same on y.
    const double dy = (p.y() - frame_.height() / 2) - y;
    if (dy > 1)
        y = std::ceil(y + dy / g);
    else if (dy < -1)
        y = std::floor(y + dy / g);
    frame_.moveTo(x, y);
    last_ = p;
    double cx = 0, lastX = 0;
    edges(&cx, &lastX);
    // The first column's image centre crossing the left limit widens the grid by one column, once
    // per crossing; the flag clears only when the centre is back inside.
    if (cx < limit_.minX) {
        if (!siLimitLeft_) {
            siLimitLeft_ = true;
            addColumn();
        }
    } else {
        siLimitLeft_ = false;
    }
    // Measured again, since addColumn may have changed the columns and the frame.
    edges(&cx, &lastX);
    // The last column's image centre crossing the right limit narrows the grid by one column,
    // again once per crossing.
    if (lastX > limit_.maxX) {
        if (!siLimitRight_) {
            siLimitRight_ = true;
            removeColumn();
        }
    } else {
        siLimitRight_ = false;
    }
}

void ZEVCollectGrid::addColumn()
{
    // No more columns than objects, nor than the limit rect holds.
    if (columns_ >= nbOfObjects_ || columns_ >= maxColumns_)
        return;
    const double w = std::ceil(m_.protoSize.width());
    const double ph = m_.protoSize.height();
    ++columns_;
    // Whole spare rows go, at least one row kept, and moving y by half the height removed keeps
    // the vertical centre. Six objects in 5 × 2 going to 6 columns need 1.0 rows: k = min(1,
    // floor(1.0)) = 1, one row. Five objects in 3 × 2 going to 4 need 1.25: k = floor(0.75) = 0,
    // rows stay.
    const float needed = float(nbOfObjects_) / float(columns_);
    if (needed < float(rows_)) {
        const unsigned k = std::min(rows_ - 1, unsigned(std::floor(float(rows_) - needed)));
        rows_ -= k;
        frame_.setHeight(frame_.height() - k * ph);
        frame_.moveTop(frame_.y() + k * ph / 2);
    }
    // The left edge stays; the grid grows to the right by one cell width, rounded up.
    frame_.setWidth(w * columns_);
    startReshape();
}

void ZEVCollectGrid::removeColumn()
{
    // One column at least.
    if (columns_ <= 1)
        return;
    const double w = std::ceil(m_.protoSize.width());
    const double ph = m_.protoSize.height();
    --columns_;
    // With too few rows for the objects, rows become ceil(n / columns), capped by maxRows_ and at
    // least 1, and the frame grows around its vertical centre. Five objects in 3 × 2 going to 2
    // columns need 2.5 rows: three rows if the limit holds three.
    if (float(rows_) < float(nbOfObjects_) / float(columns_)) {
        const unsigned r = unsigned(std::ceil(float(nbOfObjects_) / float(columns_)));
        const unsigned newRows = std::max(1u, r <= maxRows_ ? r : maxRows_);
        const double added = (double(newRows) - double(rows_)) * ph;
        rows_ = newRows;
        frame_.setHeight(frame_.height() + added);
        frame_.moveTop(frame_.y() - added / 2);
    }
    // Half a cell right of the old left edge: with the width one cell less, the horizontal centre
    // stays put.
    const double x = frame_.x() + w / 2;
    frame_.setWidth(w * columns_);
    frame_.moveLeft(x);
    startReshape();
}

void ZEVCollectGrid::startReshape()
{
    // The grid counts as reshaping until _resizeStop fires; cancelling before performing makes
    // each reshape push that stop to kReshapeDuration after the latest one instead of stacking
    // calls. The callback, when set, then gets the new frame.
    siResizing_ = true;
    Scheduler& s = Scheduler::shared();
    s.cancel(this, "_resizeStop");
    s.perform(this, "_resizeStop", kReshapeDuration, [this] { resizeStop(); });
    if (reshape)
        reshape(frame_);
}

QPointF ZEVCollectGrid::imageOriginForIndex(std::size_t k) const
{
    // Indexes past the visible cells wrap onto earlier ones. Rows count from the top of the y-up
    // frame. With frame (395, 310, 210, 180), 70 × 90 cells, imageFrame at (15, 45) and 3 columns:
    // k = 4 is column 1, row 1, at (480, 355).
    const std::size_t i = k % nbOfVisibleObjects();
    const std::size_t col = i % columns_;
    const std::size_t row = i / columns_;
    return {frame_.x() + col * m_.protoSize.width() + m_.imageFrame.x(),
            frame_.y() + frame_.height() - (row + 1) * m_.protoSize.height() + m_.imageFrame.y()};
}

// ---------------------------------------------------------------------------------------------
// The widgets

namespace {

// The grid's background: a rounded frame in the shared icon-frame colours.
class CollectionView final : public QWidget {
public:
    CollectionView(QWidget* parent, QColor fill, QColor line) : QWidget(parent), fill_(fill), line_(line) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Inset half a pixel so the 1-pixel line falls on pixel centres; corners of radius 6.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(path, fill_);
        p.setPen(QPen(line_, 1));
        p.drawPath(path);
    }

private:
    QColor fill_, line_;
};

} // namespace

// Holds the space controller by reference; nothing else is built until startWithURLs.
ZEVCollectViewer::ZEVCollectViewer(ZEVSpaceController& space) : space_(space) {}

ZEVCollectViewer::~ZEVCollectViewer()
{
    // Drops this viewer's scheduled alerts and calls so none runs after it; deleting the overlay
    // takes the view and its cells with it.
    if (Scheduler::hasShared())
        Scheduler::shared().cancelAll(this);
    if (animation_)
        animation_->stop();
    delete overlay_;
}

// Turns a y-up rectangle into Qt's y-down one by flipping it against the overlay's height (0
// without overlay). With height 800, y 100 and height 180 land at y 520.
QRectF ZEVCollectViewer::qtRect(const QRectF& r) const
{
    const double h = overlay_ ? overlay_->height() : 0;
    return QRectF(r.x(), h - r.y() - r.height(), r.width(), r.height());
}

QPointF ZEVCollectViewer::yUpPoint(const QPointF& p) const
{
    // The same flip for a point.
    return QPointF(p.x(), (overlay_ ? overlay_->height() : 0) - p.y());
}

// True only when a grid now shows; no usable path, a grid already showing, or no desk to show it
// on gives false.
bool ZEVCollectViewer::startWithURLs(const QStringList& chosen, double iconSize, const QPointF& location)
{
    // A pipe, a socket or a device is nothing to keep, as a drop or an import of one: it is left
    // where it is and said so, and the grid shows the rest.
    QStringList paths, refused;
    for (const QString& given : chosen) {
        // A folder typed or handed on with a closing slash has a name all the same: without the
        // slash its cell and its Object get it, and its path is the one the store knows it by.
        const QString path = given.isEmpty() ? given : QDir::cleanPath(QFileInfo(given).absoluteFilePath());
        // Only a path stat succeeds on that is neither a regular file nor a directory is refused;
        // one stat cannot read, a missing one for instance, goes on to the grid and is checked
        // again in place. An empty string is kept as given.
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            refused << QStringLiteral("\u201c%1\u201d is neither a file nor a folder (a pipe, a socket or a device): it "
                                      "stays where it is.")
                           .arg(QFileInfo(path).fileName());
        else
            paths << path;
    }
    if (!refused.isEmpty()) {
        logFormat("ZEVCollectViewer startWithURLs: %d chosen are neither files nor folders", int(refused.size()));
        for (const QString& line : refused)
            logFormat("ZEVCollectViewer: %s", qUtf8Printable(line));
        // Shown from the scheduler after this call returns, under the name tellRefused, with its
        // own copy of the list.
        Scheduler::shared().perform(this, "tellRefused", 0, [refused] {
            ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("Not everything was added."),
                                                 ZEVAlert::ListedLines(refused));
        });
    }
    // With nothing left to show, false, any refusal alert already queued.
    if (paths.isEmpty())
        return false;
    if (grid_) {
        // The grid waiting for its place keeps its files; the new ones are refused aloud, not lost
        // without a word.
        logFormat("ZEVCollectViewer startWithURLs: a grid already shows; %d files refused", int(paths.size()));
        Sound::shared().beep();
        return false;
    }
    // The grid needs the active cursor's desk with its space, and the window's desk canvas.
    ZEVSpaceWindow* window = space_.spaceWindow();
    QGraphicsView* canvas = window && window->spaceView() ? window->spaceView()->deskCanvas() : nullptr;
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur());
    if (!canvas || !desk || !desk->space()) {
        logFormat("ZEVCollectViewer startWithURLs: no desk to show the grid on");
        return false;
    }
    // Cell measures come from the desk's grid ratio at the time of the call.
    m_ = ZEVCollectMeasures::make(space_.deskGeometry().spaceRatioGrid(), iconSize);
    paths_ = paths;
    // The location is the window's (y-up); the grid lives in the canvas.
    QWidget* viewport = canvas->viewport();
    // Flipped to y-down against the window's height, mapped into the viewport, then flipped back
    // against the viewport's height, so the grid works y-up in viewport units.
    const QPoint inWindow(int(location.x()), int(window->height() - location.y()));
    const QPoint inViewport = viewport->mapFrom(window, inWindow);
    const QPointF at(inViewport.x(), viewport->height() - inViewport.y());
    grid_ = std::make_unique<ZEVCollectGrid>(m_, std::size_t(paths.size()), at,
                                             space_.deskGeometry().spaceRatioLimitRect());
    // Each column change calls syncWidget with the new frame.
    grid_->reshape = [this](const QRectF& f) { syncWidget(f); };

    const KELSharedResources& shared = desk->space()->sharedResources();
    // The overlay covers the whole viewport and tracks the pointer with no button down, so moves
    // anywhere over the desk reach eventFilter; it parents the view and cells.
    overlay_ = new QWidget(canvas->viewport());
    overlay_->setObjectName(QStringLiteral("ZEVConnectingView"));
    overlay_->setGeometry(canvas->viewport()->rect());
    overlay_->setMouseTracking(true);
    overlay_->installEventFilter(this);
    auto* view = new CollectionView(overlay_, shared.iconCadreFondColor(), shared.iconCadreLineColor());
    view->setObjectName(QStringLiteral("ZEVCollectScrollView"));
    view->setMouseTracking(true);
    // Strong focus lets the view hold the keyboard, so the filter sees Return, Esc and the other
    // keys.
    view->setFocusPolicy(Qt::StrongFocus);
    view->installEventFilter(this);
    scrollView_ = view;

    const KELShadow& shadow = shared.itemTextPresentShadow();
    // One cell per path, in path order.
    for (const QString& path : paths) {
        auto* cell = new QWidget(view);
        // Transparent cells leave clicks and moves to the view, whose filter handles them.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        cell->resize(m_.protoSize.toSize());
        auto* image = new QLabel(cell);
        const QRectF img = m_.imageFrame;
        // The image frame is y-up within the cell and is flipped to the label's y-down origin: in
        // a 90-high cell, y 45 and height 40 give y 5.
        image->setGeometry(QRectF(img.x(), m_.protoSize.height() - img.y() - img.height(), img.width(), img.height())
                               .toRect());
        image->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        image->setPixmap(iconForFile(path).pixmap(int(m_.carre), int(m_.carre)));
        auto* title = new QLabel(cell);
        // A file's name as it is, one that looks like markup included.
        title->setTextFormat(Qt::PlainText);
        title->setText(ZEVImportLookups::fileTitle(path));
        // With g = 10, textY is 40 + 5 − 36 = 9, so the 18-high label sits at y 90 − 9 − 18 = 63
        // in the cell, inset a quarter unit on each side.
        const double textY = m_.textToImage * m_.grid + 0.5 * m_.grid - 36; // y-up, its lower edge
        title->setGeometry(QRectF(0.25 * m_.grid, m_.protoSize.height() - textY - 18,
                                  m_.protoSize.width() - 0.5 * m_.grid, 18)
                               .toRect());
        title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        title->setStyleSheet(QStringLiteral("color: white; font-size: 12pt;"));
        // Cut in the type it is drawn in: measured in the label's type before its style sheet
        // applies, a long name lost both its ends to the cell's edges.
        title->ensurePolished();
        title->setText(title->fontMetrics().elidedText(title->text(), Qt::ElideMiddle, title->width()));
        if (!shadow.none) {
            auto* effect = new QGraphicsDropShadowEffect(title);
            // The shared shadow's offset is y-up and the effect's is y-down, hence the negated y.
            effect->setOffset(shadow.offset.x(), -shadow.offset.y());
            effect->setBlurRadius(shadow.blurRadius);
            effect->setColor(shadow.color);
            title->setGraphicsEffect(effect);
        }
    }
    // Places the cells and the view at the grid's starting frame before showing them.
    syncWidget(grid_->frame());
    overlay_->show();
    overlay_->raise();
    view->show();
    view->setFocus();
    // A field opened over the grid (Ctrl+F) or a panel chosen from a menu gives the keys back to
    // the desk when it ends; the grid takes them, or Esc and Return would reach the desk behind
    // it and no key could place or cancel it any more.
    canvas_ = canvas;
    // canvas_ is kept so stopWithSuccess can take this filter off again.
    canvas->installEventFilter(this);
    // Set while the grid shows; stopWithSuccess clears it on either outcome.
    space_.setSiGoToMode(true);
    return true;
}

void ZEVCollectViewer::syncWidget(const QRectF& frame)
{
    if (!scrollView_ || !grid_)
        return;
    // The cells in rows from the top, as many as the grid shows; the others wait unseen.
    const QObjectList cells = scrollView_->children();
    const std::size_t visible = grid_->nbOfVisibleObjects();
    std::size_t i = 0;
    for (QObject* o : cells) {
        auto* cell = qobject_cast<QWidget*>(o);
        if (!cell)
            continue;
        // Positions are y-down from the view's top-left, row by row, wrapping every rows() rows;
        // cells at or past the visible count are hidden. With 3 columns and 70 × 90 cells the
        // fifth (i = 4) goes to (70, 90).
        cell->move(int((i % grid_->columns()) * m_.protoSize.width()),
                   int(((i / grid_->columns()) % grid_->rows()) * m_.protoSize.height()));
        cell->setVisible(i < visible);
        ++i;
    }
    const QRect target = qtRect(frame).toRect();
    // During a reshape the view slides to the new frame over kReshapeDuration, a new animation
    // replacing one under way and deleting itself when stopped. Otherwise the view jumps to the
    // frame, unless an animation still runs, which a jump would cut short.
    if (grid_->siResizing()) {
        if (animation_)
            animation_->stop();
        animation_ = new QPropertyAnimation(scrollView_, "geometry", scrollView_);
        animation_->setDuration(int(ZEVCollectGrid::kReshapeDuration * 1000));
        animation_->setEndValue(target);
        animation_->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (!animation_ || animation_->state() != QAbstractAnimation::Running) {
        scrollView_->setGeometry(target);
    }
}

bool ZEVCollectViewer::eventFilter(QObject* watched, QEvent* event)
{
    // While the grid shows, focus coming back to the canvas is passed straight on to the view with
    // the same reason.
    if (grid_ && watched == canvas_ && event->type() == QEvent::FocusIn && scrollView_) {
        scrollView_->setFocus(static_cast<QFocusEvent*>(event)->reason());
        return true;
    }
    // Otherwise only the overlay's and the view's events are handled, and only while a grid
    // exists.
    if (!grid_ || (watched != overlay_ && watched != scrollView_))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Mapped into the overlay and flipped to y-up for the grid; during a reshape the view is
        // left to the animation the reshape started.
        const QPointF p = static_cast<QWidget*>(watched)->mapTo(overlay_, e->position().toPoint());
        grid_->mouseMoved(yUpPoint(p));
        if (!grid_->siResizing())
            syncWidget(grid_->frame());
        return true;
    }
    // A click on the view places, Ctrl moving Objects already on the desk to their cells; a click
    // on the overlay outside it does nothing. Presses, releases, double clicks and wheel turns are
    // all swallowed, so the desk under the overlay gets none.
    case QEvent::MouseButtonPress:
        if (watched == scrollView_)
            stopWithSuccess(true, static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier);
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::ShortcutOverride: {
        // A plain key typed while the grid shows is the grid's: taken by the desk's one-key items
        // (the tool modes, the View items), it would change the desk behind the grid. Keys with a
        // command modifier stay the menu's.
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Accepting the override makes the key arrive here as a KeyPress instead of firing a
        // shortcut.
        e->accept();
        return true;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        // Any key from the keypad, its Enter included, is swallowed without a sound.
        if (e->modifiers() & Qt::KeypadModifier)
            return true;
        // Return with text places as a click does, Ctrl included; Esc cancels.
        if ((e->key() == Qt::Key_Return) && !e->text().isEmpty()) {
            stopWithSuccess(true, e->modifiers() & Qt::ControlModifier);
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            stopWithSuccess(false);
            return true;
        }
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Enter:
            return true;
        default:
            // Passed on, the key would reach the desk under the grid and act there, or take the
            // focus from the grid so that Esc no longer cancels it. It stops here, and a key that
            // types something is told to have done nothing.
            if (!e->text().isEmpty())
                Sound::shared().beep();
            return true;
        }
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void ZEVCollectViewer::stopWithSuccess(bool flag, bool siCmdKey)
{
    // Without a grid nothing happens, so a repeated call does nothing.
    if (!grid_)
        return;
    if (animation_)
        animation_->stop();
    // The canvas filter comes off first, so the focus a cancel gives the canvas is not sent back
    // to a view about to go.
    if (canvas_)
        canvas_->removeEventFilter(this);
    canvas_ = nullptr;
    if (overlay_) {
        overlay_->hide();
        overlay_->removeEventFilter(this);
        if (scrollView_)
            scrollView_->removeEventFilter(this);
        // deleteLater rather than delete: this can run inside the filter for an event sent to the
        // overlay or its view, which must outlive that dispatch.
        overlay_->deleteLater();
    }
    // place reads grid_, m_ and paths_, so it runs before they are cleared; a cancel only returns
    // the focus to the desk canvas.
    if (flag)
        place(siCmdKey);
    else if (ZEVSpaceWindow* w = space_.spaceWindow(); w && w->spaceView())
        w->spaceView()->deskCanvas()->setFocus();
    paths_.clear();
    grid_.reset();
    // Cleared so the destructor does not delete the overlay a second time.
    overlay_ = nullptr;
    scrollView_ = nullptr;
    space_.setSiGoToMode(false);
}

void ZEVCollectViewer::place(bool siCmdKey)
{
    KELICurseur* curseur = space_.actifCurseur();
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(curseur);
    ZEVSpaceForDeskViewers* bridge = desk ? desk->space() : nullptr;
    if (!desk || !bridge || !desk->itemClass())
        return;
    // Objects with no channel, and new ones, get the bridge's identity as their channel.
    const KELId channel = bridge->identityInt();
    const ZEVLimitRect limit = space_.deskGeometry().spaceRatioLimitRect();
    ZEVItemData& store = ZEVItemData::Current();
    std::vector<KELI*> placed;
    QStringList gone;
    ZEVItemViewForDesks* last = nullptr;
    for (int k = 0; k < paths_.size(); ++k) {
        const QString path = QFileInfo(paths_[k]).absoluteFilePath();
        // A file gone since the grid showed would make an Object without a record.
        if (!QFileInfo::exists(path)) {
            logFormat("ZEVCollectViewer: %s is gone; no Object made", qUtf8Printable(path));
            gone << path;
            continue;
        }
        KELI* item = nullptr;
        bool present = false;
        bool nouveau = false;
        // An id counts only when it resolves to a link of the item relation; 0 or another relation
        // means the file is unknown.
        auto known = [&](KELId id) {
            KELI* found = id ? KELServeurDeLiens::LienForInt(id, curseur) : nullptr;
            return found && found->relationInt() == KELRELATION_ITEM ? found : nullptr;
        };
        // Found by the file's uid, the stored path follows the file wherever it now is; found by
        // path, the stored uid is refreshed; else a damaged record for the path is recovered.
        if (KELI* byUid = known(store.itemNumberWithUid(ZEVItemData::UidForURL(path)))) {
            item = byUid;
            store.updateFilePathWithItem(item, path);
        } else if (KELI* byPath = known(store.itemNumberWithPath(path))) {
            item = byPath;
            store.updateFileUidWithItem(item, path);
        } else if (KELI* recovered = known(store.recoverDamagedFileRecord(path))) {
            item = recovered;
            // Drawn without its file until now.
            if (ZEVItemViewForDesks* view = desk->itemViewForItem(item))
                view->updateImage();
        }
        if (item) {
            if (item->channelInt() == 0)
                item->setChannelInt(channel);
            // present means the Object already has an icon view, which is then recalled rather
            // than made.
            present = KELServeurDeLiens::SiLienForRelNum(KELRELATION_ICON_VIEWER, item->idInt());
        } else {
            const QFileInfo info(path);
            // A new Object titled from the file name, its file record made by the callback; if
            // making fails, the path counts as gone only when the file vanished meanwhile,
            // otherwise it is just logged.
            item = desk->itemClass()->creerItemWithRecord(
                channel, ZEVImportLookups::fileTitle(path).toStdString(), "file", info.suffix().toStdString(),
                ZEVPasteboard::ItemOptionsForFileURL(path),
                [&](KELI* made) { return store.createFileURL(path, QUrl(), made); });
            if (!item) {
                logFormat("ZEVCollectViewer: no Object was made for %s", qUtf8Printable(path));
                if (!QFileInfo::exists(path))
                    gone << path;
                continue;
            }
            nouveau = true;
        }
        // Each image is clamped so it still touches the limit rect: past maxX it starts at maxX,
        // and wholly left of minX its right edge sits on minX. With minX 0 and carre 40, x −60
        // becomes −40. The same on y.
        QPointF o = grid_->imageOriginForIndex(std::size_t(k));
        const double carre = m_.carre;
        if (o.x() > limit.maxX)
            o.setX(limit.maxX);
        else if (o.x() + carre < limit.minX)
            o.setX(limit.minX - carre);
        if (o.y() > limit.maxY)
            o.setY(limit.maxY);
        else if (o.y() + carre < limit.minY)
            o.setY(limit.minY - carre);
        const ZEVIconPosition position{o.x(), o.y(), carre, 0};
        ZEVItemViewForDesks* view = nullptr;
        if (!present) {
            view = desk->creerItemViewWithItem(item, position, 1.0f);
            // Its icon was not stored (a full disk, told by its own alert): a new Object on no
            // desk, its record unseen, is not made.
            if (!view && !KELServeurDeLiens::SiLienForRelNum(KELRELATION_ICON_VIEWER, item->idInt())) {
                // A new Object left without a view is taken back; an older one stays as it was.
                if (nouveau)
                    ZEVImportLookups::takeBack(*desk, item);
                continue;
            }
        } else {
            view = desk->recallExistingItemViewWithItem(item);
            // With Ctrl an Object already on the desk moves to its grid cell; without, it stays
            // where it was.
            if (siCmdKey && view && desk->deskClass())
                desk->deskClass()->updatePosition(position, view->iconPosition(), item);
        }
        if (view)
            last = view;
        // Two paths leading to one Object add it once.
        if (std::find(placed.begin(), placed.end(), item) == placed.end())
            placed.push_back(item);
    }
    // When the desk has an item viewer, every placed Object is linked with each filter selected in
    // the space.
    if (ZEVItemViewerForDesks* viewer = desk->itemViewer())
        for (KELI* filter : bridge->selectedFilterItems())
            for (KELI* item : placed)
                viewer->userRecallLinkWithItem(item, filter);
    if (curseur)
        curseur->terminerDeplacementCurseur();
    // The placed set becomes the selection on the front layer: titles, links' nodes, or icons for
    // any other mode.
    switch (bridge->frontMode()) {
    case ZEVFrontModeTitles:
        bridge->selectTitleForItemSet(placed, nullptr);
        break;
    case ZEVFrontModeLinks:
        bridge->selectNodeForItemSet(placed, nullptr);
        break;
    default:
        bridge->selectIconForItemSet(placed, nullptr);
        break;
    }
    // The keyboard goes to the last view only when it is the view of the last placed Object, not
    // one left from an earlier path.
    if (last && desk->itemViewForItem(placed.empty() ? nullptr : placed.back()) == last)
        if (QGraphicsItem* g = last->graphicsItem())
            g->setFocus();
    tellGone(gone);
}

void ZEVCollectViewer::tellGone(const QStringList& gone)
{
    // Nothing to tell when every path was placed; otherwise the alert is built now and shown from
    // the scheduler under this viewer, so the destructor cancels it if the viewer goes first.
    if (gone.isEmpty())
        return;
    // The user saw them in the grid and let go of it: one that is not on the desk afterwards must
    // not look like a slip of the hand.
    const auto alert = ZEVImportLookups::goneAlert(
        gone,
        QStringLiteral("It was moved, renamed or removed while the grid showed it; add it again from where it is now."),
        QStringLiteral("They were moved, renamed or removed while the grid showed them; add them again from where "
                       "they are now."));
    // After the placed ones are drawn.
    Scheduler::shared().perform(this, "tellGone", 0,
                                [alert] { ZEVAlert::ShowSimpleAlertWithMessage(alert.message, alert.informative); });
}

} // namespace tallomer
