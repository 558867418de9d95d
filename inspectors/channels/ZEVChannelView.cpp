/*
 * Builds the channel panel: an inspect view whose table is a ZEVChannelTableView, with a bottom
 * bar of six step buttons, a zoom-preset pop-up and a count field. The panel also draws the Now
 * and Search cursor marks on the bar. placerLaBarre lays the bar out left to right at construction
 * and on each resize. setFrame passes frames through ZEVChannelRules except while sliding or
 * animating. Releases end bar drags and cursor moves. A wheel over the content scrolls the active
 * cursor's mark or the timeline; with Command, it accumulates in wheel_ into Space or Channel
 * steps, and a scheduled stop resets it after a quiet spell.
 */
#include "inspectors/channels/ZEVChannelView.h"

#include "look/KELSharedResources.h"
#include "engine/KELICurseur.h"
#include "inspectors/base/ZEVInspectPanels.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "platform/Events.h"
#include "platform/Keys.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineView.h"
#include "runtime/Scheduler.h"
#include "space/ZEVSpaceController.h"
#include "widgets/LongestName.h"
#include "widgets/ZEVButton.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace tallomer {

namespace {

// The zoom presets: seconds of the strip per 48 of its points, ascending.
struct Preset {
    const char* title;
    qulonglong seconds;
};
// Each title is shown as a pop-up item whose data holds its seconds, e.g. "1 hour" carries 3600.
constexpr Preset kZoomPresets[] = {
    {"1 min", 60},         {"5 min", 300},         {"15 min", 900},          {"1 hour", 3600},
    {"3 hours", 10800},    {"6 hours", 21600},     {"12 hours", 43200},      {"1 day", 86400},
    {"2 days", 172800},    {"1 week", 604800},     {"1 month", 2592000},     {"3 months", 7776000},
    {"1 year", 31536000},  {"10 years", 315360000},
};

// Height of every control in the bar.
constexpr int kButton = 22;

// The pop-up whose list's showing and hiding are told: its highlights preview zooms.
class ZoomPopUp final : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Either hook may stay empty and is then skipped. willShow runs before the list opens and
    // didHide after it closes.
    std::function<void()> willShow, didHide;

    void showPopup() override
    {
        if (willShow)
            willShow();
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (didHide)
            didHide();
    }
};

} // namespace

void ZEVChannelView::setZoomPopUpHooks(std::function<void()> willShow, std::function<void()> didHide)
{
    // The static_cast holds because the constructor creates zoomPopUp_ as a ZoomPopUp, so call
    // this only after construction.
    auto* p = static_cast<ZoomPopUp*>(zoomPopUp_);
    p->willShow = std::move(willShow);
    p->didHide = std::move(didHide);
}

// The factory passed to the base makes the table a ZEVChannelTableView, which channelTableView's
// static_cast relies on.
ZEVChannelView::ZEVChannelView(ZEVChannelViewer& viewer)
    : ZEVInspectView(viewer, QStringLiteral("Channel"), kChannelMetrics,
                     [](ZEVInspectViewer& v, ZEVInspectView* panel) { return new ZEVChannelTableView(v, panel); }),
      channels_(viewer)
{
    struct Spec {
        ZEVButton** field;
        const char* name;
        const char* title;
        const char* tip;
    };
    // Each entry writes its new button into the member it points to, in the order placerLaBarre
    // lays them out.
    const Spec specs[] = {
        {&btnDeskHome_, "btnDeskHome", "\u2302", "Home"},
        {&btnChannelUp_, "btnChannelUp", "\u25b2", "Channel Up"},
        {&btnChannelDown_, "btnChannelDown", "\u25bc", "Channel Down"},
        {&btnGotoPreviousSpace_, "btnGotoPreviousSpace", "\u21e4", "Previous Space"},
        {&btnGotoNextSpace_, "btnGotoNextSpace", "\u21e5", "Next Space"},
        {&btnCleanAndReplace_, "btnDeskClean", "\u2327", "Clean"},
    };
    for (const Spec& s : specs) {
        auto* b = new ZEVButton(this);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setText(QString::fromUtf8(s.title));
        b->setToolTip(QString::fromLatin1(s.tip));
        // The buttons never take keyboard focus from the table.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCell(std::make_unique<ZEVButtonCell2>());
        // The step or the menu sets the light; the click alone does not.
        b->setCheckable(true);
        b->setSiClickKeepsState(true);
        *s.field = b;
    }
    zoomPopUp_ = new ZoomPopUp(this);
    zoomPopUp_->setObjectName(QStringLiteral("zoomPopUp"));
    zoomPopUp_->setFocusPolicy(Qt::NoFocus);
    for (const Preset& p : kZoomPresets)
        zoomPopUp_->addItem(QString::fromLatin1(p.title), QVariant::fromValue(p.seconds));
    // The count field takes the label's place: it also edits the Space's name.
    inspectField()->hide();
    countField_ = new QLineEdit(this);
    countField_->setObjectName(QStringLiteral("CountField"));
    holdOneTooMany(countField_);
    // The field starts read-only and transparent to the mouse, as part of the bar.
    setCountFieldEditing(false);
    // Needs every bar widget created above and btnEntity from the base view.
    placerLaBarre();
}

// Drops any wheel-stop task still pending under this view, since that task captures this.
ZEVChannelView::~ZEVChannelView() { Scheduler::shared().cancel(this, kScrollWheelStop); }

ZEVChannelTableView* ZEVChannelView::channelTableView() const
{
    return static_cast<ZEVChannelTableView*>(inspectTableView());
}

// Editing makes the field writable, framed, focusable and black on white. At rest it is read-only,
// frameless, grey on transparent and transparent to the mouse.
void ZEVChannelView::setCountFieldEditing(bool editing)
{
    countField_->setReadOnly(!editing);
    countField_->setFrame(editing);
    countField_->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    // At rest it is part of the bar: presses on it move the panel or step back.
    countField_->setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
    QPalette pal = countField_->palette();
    pal.setColor(QPalette::Base, editing ? QColor(Qt::white) : QColor(Qt::transparent));
    pal.setColor(QPalette::Text, editing ? QColor(Qt::black) : QColor(178, 178, 178));
    countField_->setPalette(pal);
}

QRectF ZEVChannelView::inspectBarRect() const
{
    // In y-up coordinates, as mouseReleaseEvent tests it through yUpPoint: from x 20 to the Add
    // button and barWidth tall.
    return QRectF(20, 20, btnAdd()->x() - 20, metrics().barWidth);
}

void ZEVChannelView::setFrame(const QRectF& r)
{
    // The slide itself glides freely; the rule holds the panel wherever else it is placed.
    if (clickPosition() != ZEVInspectZoneNone || !parentWidget() || viewer().siAnimationInspectViewRuns()) {
        superSetFrame(r);
        return;
    }
    // After the rules place the frame, the selected row is kept in view.
    superSetFrame(ZEVChannelRules::frame(metrics(), frontFrame(), r));
    ZEVChannelTableView* t = channelTableView();
    if (t && t->selectionModel() && !t->selectionModel()->selectedRows().isEmpty())
        t->scrollTo(t->selectionModel()->selectedRows().first());
}

void ZEVChannelView::resizeEvent(QResizeEvent* event)
{
    ZEVInspectView::resizeEvent(event);
    placerLaBarre();
}

void ZEVChannelView::placerLaBarre()
{
    // Qt's y-down: the bar is the last barWidth points above the shadow's margin.
    const int bar = int(metrics().barWidth);
    // For example, height 300 and bar 40 give 300 - 20 - 40 + 9 = 249, centring the 22-point
    // controls in the bar.
    const int by = height() - 20 - bar + (bar - kButton) / 2;
    // Buttons are 24 wide at a 26-point step from 52, so they end at x 208. The pop-up sits at 210
    // and is 90 wide, and the count field starts at 304.
    int x = 52;
    for (ZEVButton* b : {btnDeskHome_, btnChannelUp_, btnChannelDown_, btnGotoPreviousSpace_, btnGotoNextSpace_,
                         btnCleanAndReplace_}) {
        b->setGeometry(x, by, 24, kButton);
        x += 26;
    }
    zoomPopUp_->setGeometry(x + 2, by, 90, kButton);
    x += 96;
    const int fin = btnEntity()->x() - 4;
    // The field runs to 4 points before btnEntity and is clamped to zero width when there is no
    // room.
    countField_->setGeometry(x, by, std::max(0, fin - x), kButton);
    // Keeps the marks above the bar's widgets.
    if (QWidget* marks = findChild<QWidget*>(QStringLiteral("InspectMarks")))
        marks->raise();
}

// Maps a date to panel x as its fraction of the timeline span, from point 0's date, times the
// timeline width, floored, minus the panel's x. For example, span 3600, width 720, 1800 past point
// 0 and frame x 100 give 260. Returns nullopt without a ruler, for a non-positive width or span,
// or for a non-finite result.
std::optional<double> ZEVChannelView::xForDate(double date) const
{
    ZEVRulerViewerServices* ruler = viewer().spaceController().rulerViewer();
    const double largeur = ruler ? ruler->tlineWidth() : -1;
    const double span = ruler ? ruler->tlineSpan() : 0;
    if (!(largeur > 0) || !(span > 0))
        return std::nullopt;
    const double x = std::floor((date - ruler->dateForTlinePoint(0)) / span * largeur) - frame().x();
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

// Rectangles here are in y-up coordinates and are flipped by qt. The order is: Ctrl-scroll line,
// Now mark when Search is active, past band, Search mark when Now is active, then the active mark
// on top.
void ZEVChannelView::dessinerLesMarques(QPainter& p)
{
    majCurseurRects();
    ZEVSpaceController& space = viewer().spaceController();
    const KELSharedResources& colours = space.host().sharedResources();
    // Flips a y-up rectangle into Qt's y-down: y' = height - y - h.
    auto qt = [this](const QRectF& r) { return QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height()); };
    const double Fw = frame().width();
    // Marks are only drawn between the 20-point margins.
    auto visible = [Fw](double x) { return x >= 20 && x < Fw - 20; };
    auto disque = [&](const QRectF& r, const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(qt(r));
    };

    // The Ctrl-scroll line under the pointer.
    auto* ruler = dynamic_cast<ZEVRulerViewer*>(space.rulerViewer());
    auto* strip = ruler ? dynamic_cast<ZEVTlineView*>(ruler->tlineView()) : nullptr;
    if (strip && strip->siCmd() && parentWidget()) {
        // The global pointer, mapped into the parent and then made relative to the panel's x.
        const double m = parentWidget()->mapFromGlobal(QCursor::pos()).x() - frame().x();
        if (const std::optional<QRectF> ligne = ZEVChannelRules::ctrlScrollLine(m, Fw, metrics().barWidth))
            p.fillRect(qt(*ligne), Qt::white);
    }

    KELICurseur* actif = space.actifCurseur();
    if (!actif)
        return;
    const std::optional<double> ax = xForDate(actif->now());
    if (!ax)
        return;
    // The active cursor's past band, from its context's start (or the bar's left end).
    const QRectF band = ZEVChannelRules::pastBand(xForDate(actif->nowIn()), *ax, Fw, actif->now() - actif->nowIn());
    const bool search = actif == space.searchCurseur();
    if (search) {
        if (KELICurseur* now = space.nowCurseur())
            if (const std::optional<double> nx = xForDate(now->now()); nx && visible(*nx)) {
                // A mark that would cover a button or a letter of the count is drawn small below them.
                if (marqueLibre(*nx, 0, 1))
                    p.fillRect(qt(QRectF(*nx, 20, 1, metrics().barWidth)), colours.nowCurseurColor());
                else
                    dessinerMarqueReduite(p, *nx, colours.nowCurseurColor());
            }
    }
    if (band.width() > 0)
        p.fillRect(qt(band), colours.passeActifColor());
    if (!search) {
        if (KELICurseur* s = space.searchCurseur())
            if (const std::optional<double> sx = xForDate(s->now()); sx && visible(*sx)) {
                if (marqueLibre(*sx, 1, 2))
                    p.fillRect(qt(QRectF(*sx - 1, 30, 3, 22)), colours.searchCurseurColor());
                else
                    dessinerMarqueReduite(p, *sx, colours.searchCurseurColor());
            }
    }
    if (!visible(*ax))
        return;
    // The full active mark is a line with a disc, 11 points for Search and 13 for Now. Where it is
    // not free, a reduced mark in the same colour is drawn.
    if (!marqueLibre(*ax, 6, 7)) {
        dessinerMarqueReduite(p, *ax, search ? colours.searchCurseurColor() : colours.nowCurseurColor());
    } else if (search) {
        p.fillRect(qt(QRectF(*ax, 30, 1, 22)), colours.searchCurseurColor());
        disque(QRectF(*ax - 5, 25, 11, 11), colours.searchCurseurColor());
    } else {
        p.fillRect(qt(QRectF(*ax, 29, 1, 22)), colours.nowCurseurColor());
        disque(QRectF(*ax - 6, 24, 13, 13), colours.nowCurseurColor());
    }
}

void ZEVChannelView::mouseReleaseEvent(QMouseEvent* event)
{
    // Presses that hit no zone are the base view's.
    if (clickPosition() == ZEVInspectZoneNone) {
        ZEVInspectView::mouseReleaseEvent(event);
        return;
    }
    ZEVSpaceController& space = viewer().spaceController();
    if (siMouseDragged()) {
        // A dragged panel keeps its geometry with 10 points less height, and the selected row is
        // scrolled back into view.
        garderLaGeometrie(frame().x(), frame().width(), frame().height() - 10);
        ZEVChannelTableView* t = channelTableView();
        if (t && t->selectionModel() && !t->selectionModel()->selectedRows().isEmpty())
            t->scrollTo(t->selectionModel()->selectedRows().first());
    } else if (!siFirstClickDown() && inspectBarRect().contains(yUpPoint(event->position()))) {
        // A plain click on the bar, not the first click down, steps the inspector back.
        channels_.inspectStepBack();
    }
    // A cursor move begun from the bar is ended here and added to history.
    if (siDeplacementCurseur()) {
        setSiDeplacementCurseur(false);
        auto* ruler = dynamic_cast<ZEVRulerViewer*>(space.rulerViewer());
        if (ruler) {
            ruler->userTermineDeplacementCurseur();
            // A Now cursor dragged from the bar takes the Home preset along.
            if (siMouseDragged() && space.actifCurseur() == space.nowCurseur())
                ruler->menuPresetSaveHome();
        }
        space.addToHistory();
    }
    // The zone and selection flags are cleared for every handled release.
    setSiSelected(false);
    setClickPosition(ZEVInspectZoneNone);
}

void ZEVChannelView::scrollWheelStop()
{
    // Cancels the pending stop before resetting the accumulator, so it cannot fire again.
    Scheduler::shared().cancel(this, kScrollWheelStop);
    wheel_.stop();
}

void ZEVChannelView::wheelEvent(QWheelEvent* event)
{
    const QPointF p = yUpPoint(event->position());
    // Wheels outside the content are ignored so they reach the parent.
    if (!siDansLeContenu(p)) {
        event->ignore();
        return;
    }
    event->accept();
    auto* ruler = dynamic_cast<ZEVRulerViewer*>(viewer().spaceController().rulerViewer());
    if (!ruler)
        return;
    QWheelEvent inWindow = events::wheelEventAt(*event, mapTo(window(), event->position()));
    auto* strip = dynamic_cast<ZEVTlineView*>(ruler->tlineView());
    const QRectF a = curseurActifRect();
    // The active cursor's rectangle grown 2 points left, 4 right and 8 down in y-up. A wheel over
    // it scrolls the cursor, unless the timeline's own wheel scroll has already started.
    const QRectF marque(a.x() - 2, a.y() - 8, a.width() + 6, a.height() + 8);
    if (marque.contains(p) && !(strip && strip->siScrollWheelStart())) {
        if (ZEVTlineCurseurViewServices* c = ruler->curseurViewForActifCurseur())
            c->scrollWheelEntityWithEvent(&inWindow);
        return;
    }
    // Without Command, the timeline is opened when closed and the wheel goes to it.
    if (!(event->modifiers() & keys::kCommand)) {
        ZEVFrontViewerServices* front = viewer().frontViewer();
        if (front && !front->siTlineOpened())
            front->userToggleTline();
        if (ZEVTlineViewServices* t = ruler->tlineView())
            t->scrollWheel(&inWindow);
        return;
    }
    const events::WheelDeltas d = events::wheelDeltas(*event);
    // wheel_ adds up the deltas and reports at most one step per event.
    const ZEVChannelRules::Wheel::Result r = wheel_.add(d.x, d.y);
    using Step = ZEVChannelRules::Wheel::Step;
    switch (r.step) {
    case Step::NextSpace:
        channels_.userNextSpace();
        break;
    case Step::PreviousSpace:
        channels_.userPreviousSpace();
        break;
    case Step::ChannelDown:
        channels_.menuChannelDown();
        break;
    case Step::ChannelUp:
        channels_.menuChannelUp();
        break;
    case Step::None:
        break;
    }
    // Each counted event moves the stop kQuiet later, so the accumulator resets only after the
    // wheel goes quiet.
    if (r.counted) {
        Scheduler::shared().cancel(this, kScrollWheelStop);
        Scheduler::shared().perform(this, kScrollWheelStop, ZEVChannelRules::Wheel::kQuiet, [this] { wheel_.stop(); },
                                    true);
    }
}

} // namespace tallomer
