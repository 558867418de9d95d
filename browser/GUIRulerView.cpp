/*
 * Draws a browser ruler as a widget and converts between its points and dates. Colours come from a
 * process-wide resource record, and mark appearance tables from a process-wide cache keyed by set
 * name. Units are chosen lazily: setRuler, rulerDidChange, setPosition and resizeEvent only clear
 * the choice, and the next paintEvent makes it before drawRuler runs. The line form fills past and
 * future around the present, lets the cursor views draw, then draws ticks and titles for the
 * redrawn range, recording what it drew in traits_ and titres_.
 */
#include "browser/GUIRulerView.h"

#include "browser/GUIRulerCurseurView.h"
#include "look/KELSharedResources.h"
#include "engine/KELICurseur.h"
#include "platform/Events.h"
#include "platform/files/PropertyList.h"
#include "ruler/ZEVTlineScale.h"
#include "runtime/Clock.h"
#include "runtime/Log.h"

#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace tallomer {

GUIRulerRessources& GUIRulerRessources::partagees()
{
    // One instance for the whole run, built on first use with the default colours.
    static GUIRulerRessources r;
    return r;
}

void GUIRulerRessources::referencer(const KELSharedResources& resources, const QString& dossier)
{
    GUIRulerRessources& r = partagees();
    r.rulerTexteColor = resources.rulerTexteColor();
    r.passeColor = resources.passeColor();
    r.futurColor = resources.futurColor();
    r.rulerTexteActifColor = resources.rulerTexteActifColor();
    r.passeActifColor = resources.passeActifColor();
    r.futurActifColor = resources.futurActifColor();
    r.presentActifColor = resources.presentActifColor();
    r.curseurColor = resources.curseurColor();
    // Copied, not watched: views read these colours in their constructor, so a view made before
    // this call keeps the ones it read.
    r.dossier = dossier;
}

namespace {

QHash<QString, std::optional<QVariantMap>>& apparences()
{
    // A set whose table could not be read is stored as an empty optional, so the failure is
    // remembered and the file not read again.
    static QHash<QString, std::optional<QVariantMap>> cache;
    return cache;
}

} // namespace

GUIRulerView::GUIRulerView(QWidget* parent) : QWidget(parent)
{
    const GUIRulerRessources& r = GUIRulerRessources::partagees();
    foregroundColor_ = r.rulerTexteColor;
    couleurFutur_ = r.futurColor;
    couleurPasse_ = r.passeColor;
    setMarkAppearanceSet(QStringLiteral("default"));
    // Tab reaches the strip as a click does: its keys move the cursor and its window.
    setFocusPolicy(Qt::StrongFocus);
}

void GUIRulerView::setRuler(std::shared_ptr<GUIRulerType> ruler)
{
    ruler_ = std::move(ruler);
    // Resetting the optional, rather than emptying the list, is what makes the next paintEvent
    // choose units again.
    displayedUnits_.reset();
    update();
}

void GUIRulerView::rulerDidChange()
{
    displayedUnits_.reset();
    update();
}

void GUIRulerView::setPosition(int position)
{
    position_ = position;
    displayedUnits_.reset();
    update();
}

void GUIRulerView::assignForegroundColor(const QColor& c)
{
    foregroundColor_ = c;
    update();
}

void GUIRulerView::setMarkAppearanceSet(const QString& name)
{
    markAppearanceSet_ = name;
    marksAppearance(name);
}

const QVariantMap* GUIRulerView::marksAppearance(const QString& set)
{
    auto& cache = apparences();
    auto it = cache.find(set);
    // On a miss the table is read once and the result, even a failure, is inserted, so later calls
    // for the set never read the disk until oublierLesApparences.
    if (it == cache.end()) {
        const QString path = QDir(GUIRulerRessources::partagees().dossier)
                                 .filePath(QStringLiteral("browser/") + set + QStringLiteral("MarksAppearance.table"));
        const PropertyListRead read = readPropertyListFile(path);
        std::optional<QVariantMap> table;
        if (read && read.value->typeId() == QMetaType::QVariantMap)
            table = read.value->toMap();
        it = cache.insert(set, table);
    }
    return it->has_value() ? &**it : nullptr;
}

void GUIRulerView::oublierLesApparences() { apparences().clear(); }

KELDate GUIRulerView::dateForPoint(QPointF p) const
{
    if (!ruler_)
        return 0.0;
    const double w = width(), h = height();
    // Positions above 1 are vertical and measure r from the bottom: with h = 200, y = 50 gives
    // (200 − 50) / 200 = 0.75; horizontal rulers use x / w. A zero width or height gives r = 0.
    const double r = position_ > 1 ? (h > 0 ? (h - p.y()) / h : 0.0) : (w > 0 ? p.x() / w : 0.0);
    return ruler_->dateForRelativeCoordinate(r);
}

QPointF GUIRulerView::pointForDate(KELDate date) const
{
    const double w = width(), h = height();
    const double r = ruler_ ? ruler_->relativeCoordinateForDate(date) : 0.0;
    // The inverse of dateForPoint, rounded down to a whole point and placed on the centre line of
    // the other axis; with no ruler r is 0.
    if (position_ > 1)
        return {w / 2, std::floor(h - r * h)};
    return {std::floor(r * w), h / 2};
}

void GUIRulerView::suivreLaLargeurDe(QWidget* hote, int y, int hauteur)
{
    // One host at a time: the old host's filter is removed before the new host is watched.
    if (hote_)
        hote_->removeEventFilter(this);
    hote_ = hote;
    yHote_ = y;
    setGeometry(0, y, hote ? hote->width() : width(), hauteur);
    if (hote)
        hote->installEventFilter(this);
    raise();
}

bool GUIRulerView::eventFilter(QObject* watched, QEvent* event)
{
    // Only the width follows the host; the height stays as last set. Returning false lets the host
    // handle its own resize.
    if (watched == hote_ && event->type() == QEvent::Resize)
        setGeometry(0, yHote_, hote_->width(), height());
    return false;
}

void GUIRulerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new length changes which units fit, so the choice is dropped.
    displayedUnits_.reset();
}

QRectF GUIRulerView::drawRuler(QPainter&, const QRectF& rect) { return rect; }

void GUIRulerView::paintEvent(QPaintEvent* event)
{
    // Units are chosen here, once per invalidation, right before they are needed.
    if (!displayedUnits_)
        chooseDisplayedUnits();
    QPainter painter(this);
    // The event rect is y-down; versQt, its own inverse, flips it into the y-up rect drawRuler
    // expects.
    drawRuler(painter, versQt(QRectF(event->rect())));
    // Where the keys go, for whoever reached the strip by Tab.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by one so the 2-point pen stays inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void GUIRulerView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void GUIRulerView::focusOutEvent(QFocusEvent* event)
{
    // An arrow held as the keys leave (Tab, a click elsewhere) would have its release go to
    // another widget, and the move it began would run on for good.
    if (siInitieDeplacement_ && event->reason() != Qt::PopupFocusReason) {
        // A popup taking focus only for a while leaves the move running; any other reason ends it
        // through the delegate.
        siInitieDeplacement_ = false;
        if (viewerDelegate_)
            viewerDelegate_->userTermineDeplacementCurseur();
    }
    QWidget::focusOutEvent(event);
    update();
}

// ---- the line ----

GUIRulerViewLine::GUIRulerViewLine(QWidget* parent) : GUIRulerView(parent) {}

void GUIRulerViewLine::chooseDisplayedUnits()
{
    // Counts every choice, the empty ones included.
    ++choix_;
    cycleDisplayed_ = 1;
    if (!ruler_) {
        // An engaged empty list, so paintEvent does not choose again until something invalidates
        // it.
        displayedUnits_.emplace();
        return;
    }
    cyclePrinted_ = 0;
    firstDislpayedTitlesUnit_ = nullptr;
    const auto& units = ruler_->units();
    if (units.empty()) {
        displayedUnits_.emplace();
        return;
    }
    const bool horizontal = position_ <= 1;
    // The room of a title: a band 15 high along a horizontal ruler, the width less 5 across a
    // vertical one.
    const QSizeF zone = horizontal ? QSizeF(width(), kBandeDesTitres) : QSizeF(std::max(0, width() - 5), height());
    std::vector<ZEVTlineUnitTraits> traits;
    traits.reserve(units.size());
    for (const auto& u : units) {
        std::vector<std::int64_t> cycles(u->stepUpCycles().begin(), u->stepUpCycles().end());
        // A non-positive largest relevant cycle counts as 1.
        traits.push_back({u->name(), u->includedUnitsNames(), u->typicalEventRelativeLength(),
                          u->largestRelevantStepUpCycle() > 0 ? u->largestRelevantStepUpCycle() : 1,
                          u->typicalEventTitle(), std::move(cycles)});
    }
    ZEVTlineChoiceRules rules;
    // One less than the length, matching the W − 1 that drawRuler scales positions by.
    rules.length = (horizontal ? width() : height()) - 1;
    rules.minSpan = kEcartMin;
    // Across the band it is the title's ink that must fit: the line of a 12-point sans, with its
    // room below the baseline, is taller than the band itself.
    static const QFontMetricsF encre(ZEVTlineLabelCell::font());
    // Both lambdas capture locals by reference, so they are only valid during chooseUnits below.
    // Along a horizontal ruler a title must fit the span in width and the band in ink height;
    // across a vertical one, the zone's width and the span in height.
    rules.fits = [&](const QString& title, double span) {
        const QSizeF s = ZEVTlineLabelCell::cellSize(title);
        const double h = encre.tightBoundingRect(title).height();
        return horizontal ? s.width() <= span && h <= zone.height() : s.width() <= zone.width() && h <= span;
    };
    rules.extent = [&](const QString& title) {
        const QSizeF s = ZEVTlineLabelCell::cellSize(title);
        return horizontal ? s.width() : s.height();
    };
    const ZEVTlineUnitIndexChoice c = chooseUnits(traits, rules);
    std::vector<GUIRulerUnit*> shown;
    for (std::size_t i : c.displayed)
        shown.push_back(units[i].get());
    displayedUnits_ = std::move(shown);
    firstDislpayedTitlesUnit_ = c.firstTitled ? units[*c.firstTitled].get() : nullptr;
    // Kept at least 1, since drawRuler takes cyclePrinted_ as a modulus and cycleDisplayed_ as a
    // filter.
    cyclePrinted_ = int(std::max<std::int64_t>(1, c.cyclePrinted));
    cycleDisplayed_ = int(std::max<std::int64_t>(1, c.cycleDisplayed));
    enlargeFactor_ = c.enlargeFactor;
}

QRectF GUIRulerViewLine::drawRuler(QPainter& painter, const QRectF& rect)
{
    // Nothing is drawn, not even the background, until units are chosen and at least one shows.
    if (!displayedUnits_ || displayedUnits_->empty() || !ruler_)
        return rect;
    // Cleared on every drawing, so they describe only the last one, partial redraws included.
    traits_.clear();
    titres_.clear();
    const double W = width(), Hb = height();
    const QSizeF bande(W, kBandeDesTitres);
    const double H = Hb - kBandeDesTitres; // the tick area, from the bottom edge up
    const double y = 0;
    const double t = ZEVTlineLabelCell::cellSizeForBounds(displayedUnits_->front()->typicalEventTitle(), bande).width();

    // Past and future meet at the present; a span wholly on one side is wholly in its colour.
    const double xNow = std::clamp(ruler_->relativeCoordinateForDate(Clock::shared().now()) * (W - 1), 0.0, W);
    painter.fillRect(versQt(QRectF(0, 0, xNow, Hb)), couleurPasse_);
    painter.fillRect(versQt(QRectF(xNow, 0, W - xNow, Hb)), couleurFutur_);

    // Cursor views go over the background and under the ticks.
    if (viewerDelegate_)
        for (GUIRulerCurseurView* v : viewerDelegate_->curseurViews())
            if (v)
                v->drawCurseurViewInCGContext(painter);

    // Only the marks of the redrawn range, widened by half a title so that a title straddling its
    // edge is drawn whole.
    const double a = W > 0 ? std::max(0.0, rect.left() - t / 2) / W : 0.0;
    // With W = 400, a redraw of x 100 to 200 and t = 40: a = 80 / 400 = 0.2 and b = 220 / 400 =
    // 0.55, each kept within [0, 1].
    const double b = W > 0 ? std::min(1.0, (rect.right() + t / 2) / W) : 0.0;
    etendue_ = {a, b};

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(foregroundColor_, 1));
    std::vector<ZEVTlineLabel> tenus;
    bool titres = false;
    for (std::size_t i = 0; i < displayedUnits_->size(); ++i) {
        GUIRulerUnit* u = (*displayedUnits_)[i];
        int cycleTitre = 1;
        // titres stays true for every later unit, whose cycleTitre stays 1, so all its marks are
        // titled; only the chosen unit keeps just every cyclePrinted_-th cycle.
        if (u == firstDislpayedTitlesUnit_) {
            titres = true;
            cycleTitre = cyclePrinted_;
        }
        // Only the first displayed unit is thinned. Setting the filter back to 1 afterwards leaves
        // none behind and keeps the marks already returned, since setMinStepUpCycle only stores
        // the value.
        u->setMinStepUpCycle(i == 0 ? cycleDisplayed_ : 1);
        const std::vector<GUIRulerMark>& marks = u->eventsWithinRelative(a, b);
        u->setMinStepUpCycle(1);
        for (const GUIRulerMark& m : marks) {
            // A mark without a cycle counts as cycle 1.
            const int c = m.stepUpCycle() ? m.stepUpCycle() : 1;
            const double longueur = tickHeight(m.relativeLength(), c, enlargeFactor_, H);
            // Ticks too short to see are skipped, and so are their titles.
            if (longueur <= kTickHeightMin)
                continue;
            const double x = m.relativeStart() * (W - 1);
            // The line sits on a whole point, while traits_ and the title keep the exact x.
            const double xp = std::floor(x);
            // Drawn straight in Qt's y-down coordinates, from the bottom edge Hb up by longueur.
            painter.drawLine(QLineF(xp, Hb - y, xp, Hb - (y + longueur)));
            traits_.push_back({x, longueur});
            // A title needs a cycle that is a multiple of cycleTitre: with cyclePrinted_ 5, cycles
            // 5 and 10 get titles, cycle 1 does not.
            if (!titres || c % cycleTitre != 0)
                continue;
            const QSizeF s = ZEVTlineLabelCell::cellSizeForBounds(m.title(), bande);
            // The title is centred on the tick and stands on its top, y-up; placeLabel, given the
            // strip's width, decides what ends in tenus.
            placeLabel(tenus, {QRectF(x - s.width() / 2, y + longueur, s.width(), s.height()), m.title()}, W);
        }
    }
    painter.setFont(ZEVTlineLabelCell::font());
    // Titles are drawn after every tick, so they sit on top.
    for (const ZEVTlineLabel& l : tenus) {
        painter.drawText(versQt(l.rect), Qt::AlignCenter, l.title);
        titres_.push_back({l.rect, l.title});
    }
    return rect;
}

} // namespace tallomer
