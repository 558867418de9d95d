/*
 * A Qt widget that draws the timeline strip and carries its context menu. It works in y-up
 * coordinates for its frame and its drawing, flipping to Qt's for geometry and labels. The unit
 * choice and the computed scale are cached in choix_ and echelle_; oublierLesUnites drops both
 * together when the size, axis or ruler changes, and they are rebuilt lazily on the next paint.
 * Each of these changes also decides whether the widget may paint opaquely. Menu items dispatch to
 * the viewer and the ruler bar; hovering an item previews its cursor context, and closing the menu
 * clears that preview.
 */
#include "ruler/ZEVTlineView.h"

#include "look/KELSharedResources.h"
#include "engine/KELICurseur.h"
#include "runtime/Clock.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"
#include "space/ZEVSpaceController.h"

#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tallomer {

namespace {

QColor gris(double g) { return QColor::fromRgbF(float(g), float(g), float(g)); }

// Adapts the label cell's bounded measure to the measure function that the choice and the scale
// take.
QSizeF mesurer(const QString& text, const QSizeF& band) { return ZEVTlineLabelCell::cellSizeForBounds(text, band); }

} // namespace

ZEVTlineView::ZEVTlineView(const QRectF& frame, ZEVRulerViewer& viewer, QWidget* parent)
    : QWidget(parent), viewer_(viewer)
{
    setObjectName(QStringLiteral("ZEVTlineView"));
    // Starts non-opaque; majOpacite turns opacity on only once units are chosen.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    const KELSharedResources& r = viewer_.spaceController().host().sharedResources();
    foregroundColor_ = r.rulerTexteColor();
    passeColor_ = gris(0.55);
    futurColor_ = gris(0.74);
    rulerColours_ = {r.passeColor(), r.futurColor()};
    construireLeMenu();
    // The frame is given y-up, against the parent's height.
    setFrameYUp(frame);
    hide();
}

ZEVTlineView::~ZEVTlineView() = default;

ZEVFrontViewerServices* ZEVTlineView::front() const { return viewer_.spaceController().frontViewer(); }

ZEVRulerViewbarServices* ZEVTlineView::bar() const { return viewer_.rulerViewbar(); }

// ---------------------------------------------------------------------------------------------
// State

QRectF ZEVTlineView::frame() const
{
    const QRect g = geometry();
    const double parentHeight = parentWidget() ? parentWidget()->height() : g.height();
    return QRectF(g.x(), parentHeight - g.y() - g.height(), g.width(), g.height());
}

// The inverse of frame(), with the same parent-height rule.
void ZEVTlineView::setFrameYUp(const QRectF& f)
{
    const double parentHeight = parentWidget() ? parentWidget()->height() : f.height();
    setGeometry(QRectF(f.x(), parentHeight - f.y() - f.height(), f.width(), f.height()).toRect());
}

void ZEVTlineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The choice depends on the width, so it is dropped here and rebuilt on the next paint.
    oublierLesUnites();
}

// Dropping the choice also drops the scale, and turns opacity off until units are chosen again.
void ZEVTlineView::oublierLesUnites()
{
    choix_.reset();
    echelle_.reset();
    majOpacite();
}

void ZEVTlineView::majOpacite()
{
    // The strip lies over the desk. Once it knows it will cover itself with its opaque tints,
    // Qt leaves out the desk's paint under it, which each frame of a cursor step would otherwise
    // pay for. Until the units are chosen again it may draw nothing, and the desk shows through.
    // On a fractional scale, the pixel where the past meets the future blends with what lies under.
    auto opaque = [](const QColor& c) { return c.alpha() == 255; };
    const double dpr = devicePixelRatioF();
    // Opaque only with an axis, at least one chosen unit, a whole-number device pixel ratio and
    // all four tint colours fully opaque.
    const bool couvre = tlineType_ && choix_ && !choix_->displayedUnits.empty() && dpr == std::floor(dpr) &&
                        opaque(passeColor_) && opaque(futurColor_) && opaque(rulerColours_.passe) &&
                        opaque(rulerColours_.futur);
    // The attribute is changed only when its value differs.
    if (testAttribute(Qt::WA_OpaquePaintEvent) != couvre)
        setAttribute(Qt::WA_OpaquePaintEvent, couvre);
}

void ZEVTlineView::setTlineType(ZEVTlineType* axis)
{
    tlineType_ = axis;
    oublierLesUnites();
    update();
}

void ZEVTlineView::assignForegroundColor(const QColor& color)
{
    foregroundColor_ = color;
    update();
}

void ZEVTlineView::setSiRulerTime(bool siRulerTime)
{
    siRulerTime_ = siRulerTime;
    update();
}

// Repaints synchronously, unlike the other setters, which only schedule an update.
void ZEVTlineView::setClickPositionForDisplay(int code)
{
    clickPosition_ = code;
    const KELSharedResources& r = viewer_.spaceController().host().sharedResources();
    // Codes without colours of their own keep the current pair.
    rulerColours_ = rulerColoursForCode(code, siRulerTime_, r.passeColor(), r.futurColor(), rulerColours_);
    majOpacite();
    repaint();
}

void ZEVTlineView::rulerDidChange()
{
    oublierLesUnites();
    update();
}

const ZEVTlineUnitChoice& ZEVTlineView::displayedUnits()
{
    // Chosen lazily on the first need after a reset; a view with no axis chooses from an empty
    // list and so shows no units.
    if (!choix_) {
        static const std::vector<std::unique_ptr<ZEVTlineUnit>> aucune;
        choix_ = chooseDisplayedUnits(tlineType_ ? tlineType_->units() : aucune, largeur(), mesurer);
        majOpacite();
    }
    return *choix_;
}

void ZEVTlineView::ajouterCurseurView(ZEVTlineCurseurView* view)
{
    // A null view is ignored.
    if (view)
        curseurViews_.push_back(view);
}

// Moves the view to the end of the list, which curseurViewAt searches first; a view not in the
// list changes nothing.
void ZEVTlineView::placerDevantCurseurView(ZEVTlineCurseurViewServices* view)
{
    auto it = std::find(curseurViews_.begin(), curseurViews_.end(), view);
    if (it == curseurViews_.end())
        return;
    ZEVTlineCurseurView* v = *it;
    curseurViews_.erase(it);
    curseurViews_.push_back(v);
    update();
}

ZEVTlineCurseurView* ZEVTlineView::curseurViewAt(const QPointF& p) const
{
    // Searched from last to first so that the view brought forward wins; each frame is half-open,
    // so a point on its right or far edge misses.
    for (auto it = curseurViews_.rbegin(); it != curseurViews_.rend(); ++it) {
        const QRectF& f = (*it)->frame();
        if (p.x() >= f.left() && p.x() < f.left() + f.width() && p.y() >= f.top() && p.y() < f.top() + f.height())
            return *it;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Coordinates

KELDate ZEVTlineView::dateForPoint(const QPointF& p) const
{
    // The relative coordinate is x over the full width. Without a positive width the result is the
    // axis's in date, or zero with no axis.
    const double w = largeur();
    if (!tlineType_ || !(w > 0))
        return tlineType_ ? tlineType_->inDate() : 0.0;
    return tlineType_->dateForRelativeCoordinate(p.x() / w);
}

QPointF ZEVTlineView::pointForDate(KELDate date) const
{
    const double rel = tlineType_ ? tlineType_->relativeCoordinateForDate(date) : 0.0;
    // x is floored to a whole point; y is the strip's middle.
    return QPointF(std::floor(rel * largeur()), hauteur() * 0.5);
}

std::optional<KELDate> ZEVTlineView::dateAtX(double x) const
{
    // Divides by width − 1, so the last pixel column maps to 1 (width 501, x 500 gives 1.0); the
    // strip needs a width of at least two.
    const double w = largeur();
    if (!tlineType_ || w < 2)
        return std::nullopt;
    return tlineType_->dateForRelativeCoordinate(x / (w - 1));
}

QPointF ZEVTlineView::pointDansLeStrip(const QPointF& windowPosition) const
{
    const QWidget* w = window();
    // Maps a window position into the widget, then flips y so it counts up from the bottom.
    const QPointF local = w && w != this ? mapFrom(w, windowPosition) : windowPosition;
    return QPointF(local.x(), height() - local.y());
}

// ---------------------------------------------------------------------------------------------
// Drawing

void ZEVTlineView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawRuler(p);
}

// Paints back to front: tints, the command pointer bar, cursor views, ticks, labels, and cursor
// needles on top. Cursor views are taken from the viewer, not from curseurViews_, keeping only
// those of type ZEVTlineCurseurView.
void ZEVTlineView::drawRuler(QPainter& p)
{
    const ZEVTlineUnitChoice& choix = displayedUnits();
    if (choix.displayedUnits.empty() || !tlineType_)
        return;
    const double w = largeur(), h = hauteur();
    const std::vector<ZEVTlineCurseurView*> vues = [this] {
        std::vector<ZEVTlineCurseurView*> v;
        for (ZEVTlineCurseurViewServices* s : viewer_.curseurViews())
            if (auto* c = dynamic_cast<ZEVTlineCurseurView*>(s))
                v.push_back(c);
        return v;
    }();
    KELICurseur* actif = viewer_.actifCurseur();

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // y-up from here on.
    p.translate(0, h);
    p.scale(1, -1);
    ZEVTlineTintInput tint;
    tint.width = w;
    tint.height = h;
    tint.siRulerTime = siRulerTime_;
    tint.code = clickPosition_;
    // Without an active cursor, its position reads as the left edge.
    tint.actifRelative = actif ? tlineType_->relativeCoordinateForDate(actif->now()) : 0.0;
    tint.presentRelative = tlineType_->relativeCoordinateForDate(Clock::shared().now());
    tint.passe = passeColor_;
    tint.futur = futurColor_;
    tint.rulerPasse = rulerColours_.passe;
    tint.rulerFutur = rulerColours_.futur;
    for (const ZEVTlineTint& t : tintsFor(tint))
        p.fillRect(t.rect, t.colour);
    if (siCmd_) {
        const double f = width();
        // A 3-point white bar centred on the pointer, whose x is rescaled from the widget's width
        // to the drawing width.
        const double px = f > 0 ? pointerXInWindow_ / f * w - 1 : 0;
        p.fillRect(QRectF(px, 0, 3, h), Qt::white);
    }
    for (ZEVTlineCurseurView* v : vues)
        v->drawCurseurView(p);

    const ZEVTlineScale& scale = echelle(choix, w, h);
    for (const ZEVTlineTick& t : scale.ticks)
        p.fillRect(QRectF(std::floor(t.x), 0, 1, t.height), foregroundColor_);
    p.restore();

    // Labels are drawn the right way up, in Qt's coordinates.
    p.setFont(ZEVTlineLabelCell::font());
    p.setPen(foregroundColor_);
    for (const ZEVTlineLabel& l : scale.labels)
        labelInk_.draw(p, QRectF(l.rect.x(), h - l.rect.y() - l.rect.height(), l.rect.width(), l.rect.height()), l.title);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(0, h);
    p.scale(1, -1);
    // Needles come last, above the ticks and labels.
    for (ZEVTlineCurseurView* v : vues)
        v->drawAiguille(p);
    p.restore();
}

const ZEVTlineScale& ZEVTlineView::echelle(const ZEVTlineUnitChoice& choix, double w, double h)
{
    // Recomputed when the size or the axis's in or out date changes. The choice needs no place in
    // the key, because oublierLesUnites resets echelle_ whenever it resets choix_.
    const KELDate in = tlineType_->inDate(), out = tlineType_->outDate();
    if (!echelle_ || echelle_->width != w || echelle_->height != h || echelle_->in != in || echelle_->out != out)
        echelle_ = Echelle{scaleForChoice(choix, w, h, mesurer), w, h, in, out};
    return echelle_->scale;
}

// ---------------------------------------------------------------------------------------------
// The menu

void ZEVTlineView::construireLeMenu()
{
    menuRuler_ = new QMenu(this);
    // Items made here are checkable and carry their tag in data(), which menuWillOpen and
    // menuWillHighlightItem switch on.
    auto item = [this](const QString& title, int tag) {
        QAction* a = menuRuler_->addAction(title);
        a->setData(tag);
        a->setCheckable(true);
        return a;
    };
    // The bar's cursor commands, as its buttons give them.
    connect(item(QStringLiteral("Now"), kTagNow), &QAction::triggered, this, [this] {
        if (ZEVRulerViewbarServices* b = bar())
            b->menuNowCurseur(this);
    });
    connect(item(QStringLiteral("Search"), kTagSearch), &QAction::triggered, this, [this] {
        if (ZEVRulerViewbarServices* b = bar())
            b->menuSearchCurseur(this);
    });
    connect(item(QStringLiteral("Ruler"), kTagRuler), &QAction::triggered, this, [this] {
        if (ZEVRulerViewbarServices* b = bar())
            b->menuRuler(this);
    });
    menuRuler_->addSeparator();
    menuRulerPast_ = menuRuler_->addAction(QStringLiteral("Show the Past"));
    // Past, Period and Future set the active cursor's moment at the context's out edge, middle and
    // in edge; see cadrerLeCurseur.
    connect(menuRulerPast_, &QAction::triggered, this, [this] { cadrerLeCurseur(1.0); });
    menuRulerPeriod_ = menuRuler_->addAction(QStringLiteral("Show the Period"));
    connect(menuRulerPeriod_, &QAction::triggered, this, [this] { cadrerLeCurseur(0.5); });
    menuRulerFuture_ = menuRuler_->addAction(QStringLiteral("Show the Future"));
    connect(menuRulerFuture_, &QAction::triggered, this, [this] { cadrerLeCurseur(0.0); });
    menuRuler_->addSeparator();
    // The strip's zooms frame the period of the active cursor's moment (tags from 301 zoom the
    // timeline).
    const std::pair<const char*, ZEVZoomUnite> zooms[] = {
        {"This Minute", ZEVZoomUnite::Minute}, {"This Hour", ZEVZoomUnite::Heure},
        {"This Day", ZEVZoomUnite::Jour},       {"This Week", ZEVZoomUnite::Semaine},
        {"This Month", ZEVZoomUnite::Mois},     {"This Quarter", ZEVZoomUnite::Trimestre},
        {"This Year", ZEVZoomUnite::Annee},
    };
    // Zoom tags run one after another from kTagZoomThisMinute, in the order listed above; each tag
    // names the cursor the viewer maps it to.
    int tag = kTagZoomThisMinute;
    for (const auto& [titre, unite] : zooms) {
        QAction* a = menuRuler_->addAction(QString::fromLatin1(titre));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, unite = unite, tag] {
            viewer_.userZoom(ZEVZoomFamille::This, unite, viewer_.curseurForMenuTag(tag));
        });
        ++tag;
    }
    menuRuler_->addSeparator();
    connect(item(QStringLiteral("Time Bar"), kTagTimebar), &QAction::triggered, this, [this] { viewer_.userToggleTimebar(); });
    connect(item(QStringLiteral("Timeline"), kTagTline), &QAction::triggered, this, [this] { viewer_.fermetureRuler(); });
    connect(item(QStringLiteral("Tracks"), kTagTracks), &QAction::triggered, this, [this] { viewer_.userToggleTracks(); });
    connect(item(QStringLiteral("Toolbar"), kTagToolbar), &QAction::triggered, this, [this] { viewer_.userToggleToolbar(); });
    menuRuler_->addSeparator();
    connect(item(QStringLiteral("Channels"), kTagChannels), &QAction::triggered, this,
            [this] { viewer_.userSelectContext(kTagChannels); });
    // A disabled line with the legos' total duration, filled when the menu opens and shown only
    // when non-empty.
    menuRulerLegosDuration_ = menuRuler_->addAction(QString());
    menuRulerLegosDuration_->setEnabled(false);

    connect(menuRuler_, &QMenu::aboutToShow, this, [this] { menuWillOpen(menuRuler_); });
    connect(menuRuler_, &QMenu::hovered, this, [this](QAction* a) { menuWillHighlightItem(menuRuler_, a); });
    connect(menuRuler_, &QMenu::aboutToHide, this, [this] { menuDidClose(menuRuler_); });
}

void ZEVTlineView::menuWillOpen(QMenu* menu)
{
    // Refreshes states each time the menu opens. Now and Search are checked when theirs is the
    // active cursor, Ruler follows the bar's button, and the bar toggles follow the front viewer;
    // Channels is enabled only when there is a context viewer.
    if (menu != menuRuler_)
        return;
    ZEVFrontViewerServices* f = front();
    ZEVRulerViewbarServices* b = bar();
    const bool s = b && b->stateOfRulerButton();
    KELICurseur* actif = viewer_.actifCurseur();
    for (QAction* a : menu->actions()) {
        switch (a->data().toInt()) {
        case kTagNow:
        case kTagSearch: {
            const bool siCeCurseur = actif == (a->data().toInt() == kTagNow ? viewer_.nowCurseur() : viewer_.searchCurseur());
            // Qt's menus have no mixed state: the Ruler item carries it.
            a->setChecked(siCeCurseur);
            break;
        }
        case kTagRuler:
            a->setChecked(s);
            break;
        case kTagChannels: {
            ZEVContextViewerServices* c = viewer_.spaceController().contextViewer();
            a->setEnabled(c != nullptr);
            ZEVCocherItemDeBarre(a, f, c);
            break;
        }
        case kTagTimebar:
        case kTagTline:
        case kTagTracks:
        case kTagToolbar:
            ZEVCocherItemDeBarre(a, f, nullptr);
            break;
        default:
            break;
        }
    }
    const QString duree = f ? f->durationStringForAllLegos() : QString();
    menuRulerLegosDuration_->setText(duree);
    menuRulerLegosDuration_->setVisible(!duree.isEmpty());
}

void ZEVTlineView::menuWillHighlightItem(QMenu* menu, QAction* item)
{
    if (menu != menuRuler_)
        return;
    const int tag = item ? item->data().toInt() : 0;
    // Hovering Now, Search or Ruler lengthens that item's title; any other item restores the short
    // titles.
    const QString titres[3][3] = {{QStringLiteral("Now TimeCursor"), QStringLiteral("Search"), QStringLiteral("Ruler")},
                                  {QStringLiteral("Now"), QStringLiteral("Search TimeCursor"), QStringLiteral("Ruler")},
                                  {QStringLiteral("Now"), QStringLiteral("Search"), QStringLiteral("Ruler TimeLine")}};
    const QString simples[3] = {QStringLiteral("Now"), QStringLiteral("Search"), QStringLiteral("Ruler")};
    const QString* t = tag == kTagNow ? titres[0] : tag == kTagSearch ? titres[1] : tag == kTagRuler ? titres[2] : simples;
    for (QAction* a : menu->actions()) {
        const int at = a->data().toInt();
        if (at == kTagNow)
            a->setText(t[0]);
        else if (at == kTagSearch)
            a->setText(t[1]);
        else if (at == kTagRuler)
            a->setText(t[2]);
    }
    // The hovered item previews its cursor context: Past the in edge, Future the out edge, Period
    // and tags 321 to 329 the whole context, anything else none.
    int code = ZEVTlineCurseurView::kNone;
    if (item == menuRulerPast_)
        code = ZEVTlineCurseurView::kInEdge;
    else if (item == menuRulerFuture_)
        code = ZEVTlineCurseurView::kOutEdge;
    else if (item == menuRulerPeriod_ || (tag >= 321 && tag <= 329))
        code = ZEVTlineCurseurView::kWholeContext;
    setClickPositionForDisplay(code);
}

void ZEVTlineView::menuDidClose(QMenu* menu)
{
    // Closing the menu always clears the preview.
    if (menu == menuRuler_)
        setClickPositionForDisplay(ZEVTlineCurseurView::kNone);
}

// Offsets the ruler so the active cursor's moment sits at fraction a of the context's span: with
// in 0, out 100, now 70 and a of 0.5, d = 70 − 50 = 20. Nothing happens without a cursor or
// context, or when the viewer refuses to start a move; otherwise the offset, the redisplay and the
// end of the move run in that order.
void ZEVTlineView::cadrerLeCurseur(double a)
{
    KELICurseur* c = viewer_.actifCurseur();
    KELIContexte* tl = viewer_.tlContexte();
    if (!c || !tl || !viewer_.userInitieDeplacementCurseur())
        return;
    const double d = c->now() - (tl->nowIn() + a * (tl->nowOut() - tl->nowIn()));
    viewer_.userPlaceRulerOffsetIn(d, d);
    viewer_.displayRuler();
    viewer_.userTermineDeplacementCurseur();
}

} // namespace tallomer
