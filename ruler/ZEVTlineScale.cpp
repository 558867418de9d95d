/*
 * Turns a timeline's calendar units into a drawable strip. chooseDisplayedUnits gathers each
 * unit's traits and hands them to chooseUnits, which picks the units to show, the first one to
 * carry titles, and the cycles at which titles are printed and marks displayed. scaleForChoice
 * then asks each chosen unit for its marks across the whole strip, sizes every tick with
 * tickHeight and places titles through placeLabel, measuring text with ZEVTlineLabelCell's cached
 * widths. tintsFor and rulerColoursForCode give the past and future fills behind the marks,
 * depending on the click code and on whether the ruler follows time.
 */
#include "ruler/ZEVTlineScale.h"

#include "platform/CalendarDate.h"
#include "ruler/ZEVTlineUnit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {

// The least span, in points, of a unit's largest relevant cycle for the unit to be shown, and of
// the first unit's marks once thinned.
constexpr double kEcartMin = 10.0;

// One metrics object for the label font, built on first use and shared by every measurement here.
const QFontMetricsF& metriques()
{
    static const QFontMetricsF m(ZEVTlineLabelCell::font());
    return m;
}

QColor gris(double g) { return QColor::fromRgbF(float(g), float(g), float(g)); }

} // namespace

const QFont& ZEVTlineLabelCell::font()
{
    // Built once on the first call; every label and every measurement uses this same font, so the
    // cached widths below stay valid.
    static const QFont f = [] {
        QFont font(QStringLiteral("Helvetica"));
        // Where Helvetica is missing, the system's sans.
        font.setStyleHint(QFont::SansSerif);
        // The strip's points are pixels.
        font.setPixelSize(12);
        return font;
    }();
    return f;
}

// Width is the text's advance plus kPadding, and height is the font's line height; an empty text
// gives a default QSizeF rather than the padding alone.
QSizeF ZEVTlineLabelCell::cellSize(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Every repaint of a strip measures each of its labels again, and shaping a text costs more
    // than the rest of the strip's layout: the few titles a calendar has are measured once. The
    // font never changes; a table grown past any calendar's titles starts over.
    constexpr qsizetype kMostTitles = 4096;
    // thread_local, so each thread that measures keeps its own table and no lock is needed.
    thread_local QHash<QString, double> largeurs;
    auto it = largeurs.constFind(text);
    if (it == largeurs.cend()) {
        // Clearing rather than evicting keeps the table at no more than 4096 entries; the lookups
        // after a clear simply measure again.
        if (largeurs.size() >= kMostTitles)
            largeurs.clear();
        it = largeurs.insert(text, metriques().horizontalAdvance(text));
    }
    return {*it + kPadding, metriques().height()};
}

QSizeF ZEVTlineLabelCell::cellSizeForBounds(const QString& text, const QSizeF& band)
{
    const QSizeF s = cellSize(text);
    // An empty band (zero or negative width or height) means no limit, so the natural size is
    // returned; otherwise each side is capped by the band, and a title wider than the strip is
    // given the strip's width.
    if (band.isEmpty())
        return s;
    return {std::min(s.width(), band.width()), std::min(s.height(), band.height())};
}

// Maps the unit objects to plain traits so chooseUnits works on data alone, then maps the chosen
// indices back to the same pointers, which stay valid only as long as units owns them.
ZEVTlineUnitChoice chooseDisplayedUnits(const std::vector<std::unique_ptr<ZEVTlineUnit>>& units, double width,
                                        const ZEVTlineMeasure& measure)
{
    std::vector<ZEVTlineUnitTraits> traits;
    traits.reserve(units.size());
    for (const auto& u : units)
        traits.push_back({u->name(), u->includedUnitsNames(), u->typicalEventRelativeLength(),
                          u->largestRelevantStepUpCycle(), u->typicalEventTitle(), u->stepUpCycles()});
    ZEVTlineChoiceRules rules;
    // One point less than the width; every span in chooseUnits, and through enlargeFactor every
    // tick height, scales from this length.
    rules.length = width - 1;
    rules.minSpan = kEcartMin;
    // Both rules measure with an empty band, so a title is weighed at its full, uncapped width.
    rules.fits = [&](const QString& title, double span) { return span >= measure(title, QSizeF()).width(); };
    rules.extent = [&](const QString& title) { return measure(title, QSizeF()).width(); };
    const ZEVTlineUnitIndexChoice c = chooseUnits(traits, rules);
    ZEVTlineUnitChoice choix;
    for (std::size_t i : c.displayed)
        choix.displayedUnits.push_back(units[i].get());
    choix.firstTitledUnit = c.firstTitled ? units[*c.firstTitled].get() : nullptr;
    choix.cyclePrinted = c.cyclePrinted;
    choix.cycleDisplayed = c.cycleDisplayed;
    choix.enlargeFactor = c.enlargeFactor;
    return choix;
}

// Walks the units in their given order, which sets priority: a unit whose name is already covered,
// by itself or by a shown unit that includes it, is skipped. A unit's span is its typical relative
// length times its largest relevant cycle times the length; for example 0.02 × 1 × 500 = 10 points
// just meets a minSpan of 10. A unit below minSpan is left out entirely.
ZEVTlineUnitIndexChoice chooseUnits(const std::vector<ZEVTlineUnitTraits>& units, const ZEVTlineChoiceRules& rules)
{
    ZEVTlineUnitIndexChoice choix;
    const double w1 = rules.length;
    QSet<QString> couverts;
    auto couvrir = [&](std::size_t i) {
        choix.displayed.push_back(i);
        couverts.insert(units[i].name);
        for (const QString& n : units[i].includedUnitsNames)
            couverts.insert(n);
    };
    auto span = [&](const ZEVTlineUnitTraits& u, std::int64_t c) { return u.typicalEventRelativeLength * double(c) * w1; };
    std::int64_t cyclePrinted = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const ZEVTlineUnitTraits& u = units[i];
        const ZEVTlineUnitTraits* suivante = i + 1 < units.size() ? &units[i + 1] : nullptr;
        if (couverts.contains(u.name))
            continue;
        // A largest relevant cycle of zero or less counts as one.
        const double l = span(u, u.largestRelevantStepUpCycle > 0 ? u.largestRelevantStepUpCycle : 1);
        // Written as a negated comparison so that a NaN span is dropped as well.
        if (!(l >= rules.minSpan))
            continue;
        // A unit whose typical title fits its span is shown; the first such unit becomes the
        // titled one.
        if (rules.fits(u.typicalEventTitle, l)) {
            couvrir(i);
            if (!choix.firstTitled)
                choix.firstTitled = i;
        }
        // A unit too narrow for its title is still shown for its ticks, unless the next entry has
        // the same name: consecutive entries with one name are alternatives, and the later one
        // gets its chance to be shown titled.
        if ((!suivante || suivante->name != u.name) && !couverts.contains(u.name))
            couvrir(i);
    }
    // With enlargeFactor at length / 200, tickHeight's product equals a mark's span divided by 200
    // points.
    choix.enlargeFactor = w1 / 200.0;
    if (choix.firstTitled) {
        const ZEVTlineUnitTraits& u = units[*choix.firstTitled];
        const double t = rules.extent(u.typicalEventTitle);
        // Walks the titled unit's cycles from the last entry back, keeping each cycle whose span
        // still exceeds the title's width and stopping at the first that does not, or at a zero.
        // With cycles 1, 5, 10 giving spans 8, 40, 80 for a 30-point title, it keeps 10, then 5,
        // and stops at 1, so every fifth mark is titled.
        for (auto it = u.stepUpCycles.rbegin(); it != u.stepUpCycles.rend() && *it != 0; ++it) {
            if (!(span(u, *it) > t))
                break;
            cyclePrinted = *it;
        }
    }
    if (!choix.displayed.empty()) {
        const ZEVTlineUnitTraits& u = units[choix.displayed.front()];
        // The same walk for the first shown unit, measured against minSpan and with no stop at
        // zero; cycleDisplayed is the last cycle kept, and keeps its default when even the last
        // entry fails.
        for (auto it = u.stepUpCycles.rbegin(); it != u.stepUpCycles.rend(); ++it) {
            if (!(span(u, *it) >= rules.minSpan))
                break;
            choix.cycleDisplayed = *it;
        }
    }
    // One when no cycle was kept, so every mark of the titled unit may carry a title.
    choix.cyclePrinted = cyclePrinted > 0 ? cyclePrinted : 1;
    return choix;
}

// v is a mark's span over 200 points (see chooseUnits). A mark 200 points wide fills the zone, and
// one 20 points wide gets 1 + 0.1954 × ln 0.1 ≈ 0.55 of it. Below about 0.006 the log term passes
// −1 and the height clamps to zero. Zero, negative, NaN or infinite products give no tick.
double tickHeight(double relativeLength, std::int64_t cycle, double enlargeFactor, double zoneHeight)
{
    const double v = relativeLength * double(cycle) * enlargeFactor;
    if (!(v > 0) || !std::isfinite(v))
        return 0.0;
    return std::clamp(1.0 + 0.1954 * std::log(v), 0.0, 1.0) * zoneHeight;
}

// A label must have a positive size and lie wholly between 0 and bandWidth, or it is refused and
// nothing changes. An accepted label evicts every placed label it overlaps, so later labels win
// over earlier ones.
bool placeLabel(std::vector<ZEVTlineLabel>& placed, const ZEVTlineLabel& label, double bandWidth)
{
    const QRectF& r = label.rect;
    if (!(r.width() > 0) || !(r.height() > 0) || r.left() < 0 || r.right() > bandWidth)
        return false;
    placed.erase(std::remove_if(placed.begin(), placed.end(),
                                [&](const ZEVTlineLabel& l) { return l.rect.intersects(r); }),
                 placed.end());
    placed.push_back(label);
    return true;
}

ZEVTlineScale scaleForChoice(const ZEVTlineUnitChoice& choice, double width, double height,
                             const ZEVTlineMeasure& measure)
{
    ZEVTlineScale scale;
    // Ticks rise in the space above the label band.
    const double zone = height - kLabelBandHeight;
    const QSizeF bande(width, kLabelBandHeight);
    bool etiquettes = false;
    // No cursor reaches a moment the date boxes cannot show: no mark begins there either.
    const KELDate premier = CalendarDate::premierMoment();
    const KELDate dernier = CalendarDate::dernierMoment();
    for (std::size_t i = 0; i < choice.displayedUnits.size(); ++i) {
        ZEVTlineUnit* u = choice.displayedUnits[i];
        std::int64_t cycleEtiquette = 1;
        // Labels start with the first titled unit and stay on for every unit after it. Only the
        // titled unit is thinned to cyclePrinted; the units after it title every mark.
        if (u == choice.firstTitledUnit) {
            etiquettes = true;
            cycleEtiquette = choice.cyclePrinted;
        }
        // The strip always draws its whole bounds: the marks from 0 to 1.
        u->setMinStepUpCycle(i == 0 ? choice.cycleDisplayed : 1);
        // The returned vector is the unit's own cache and stays valid only until that unit's next
        // query.
        const std::vector<ZEVTlineMark>& marks = u->eventsWithinRelative(0.0, 1.0);
        for (const ZEVTlineMark& m : marks) {
            if (m.inDate() < premier || m.inDate() > dernier)
                continue;
            // A mark with no step-up cycle weighs as a single cycle.
            const std::int64_t c = m.stepUpCycle() ? m.stepUpCycle() : 1;
            const double h = tickHeight(m.relativeLength(), c, choice.enlargeFactor, zone);
            if (h <= kTickHeightMin)
                continue;
            const double x = m.relativeStart() * width;
            scale.ticks.push_back({x, h});
            // A title is placed only once labels are on and the mark's cycle is a multiple of the
            // printed cycle; with cyclePrinted 5, a mark of cycle 10 is titled and one of cycle 1
            // is not.
            if (!etiquettes || c % cycleEtiquette != 0)
                continue;
            const QSizeF s = measure(m.title(), bande);
            // The title is centred on the tick and sits at the tick's top, with y counted upward;
            // its size is capped by the label band.
            placeLabel(scale.labels, {QRectF(x - s.width() / 2, h, s.width(), s.height()), m.title()}, width);
        }
        u->setMinStepUpCycle(1);
    }
    return scale;
}

// Around the cursor (ruler time, or codes 1 and 4) the split follows the active cursor in the
// ruler colours; otherwise it follows the present in the plain colours. The split x is floored:
// with width 400 and a relative position of 0.25, the past fills 0–100 and the future 100–400. A
// split beyond either edge fills the whole strip with one colour.
std::vector<ZEVTlineTint> tintsFor(const ZEVTlineTintInput& in)
{
    std::vector<ZEVTlineTint> tints;
    const double w = in.width, h = in.height;
    const bool autourDuCurseur = in.siRulerTime || in.code == 1 || in.code == 4;
    const double rel = autourDuCurseur ? in.actifRelative : in.presentRelative;
    const QColor& passe = autourDuCurseur ? in.rulerPasse : in.passe;
    const QColor& futur = autourDuCurseur ? in.rulerFutur : in.futur;
    double x = std::floor(rel * w);
    if (x > w) {
        tints.push_back({QRectF(0, 0, w, h), passe});
    } else if (x < 0) {
        tints.push_back({QRectF(0, 0, w, h), futur});
    } else {
        tints.push_back({QRectF(0, 0, x, h), passe});
        tints.push_back({QRectF(x, 0, w - x, h), futur});
    }
    // With code 0 outside ruler time, the ruler's past colour is laid over the part before the
    // active cursor; a cursor left of the strip adds nothing.
    if (in.code == 0 && !in.siRulerTime) {
        x = std::floor(in.actifRelative * w);
        if (x > w)
            tints.push_back({QRectF(0, 0, w, h), in.rulerPasse});
        else if (x >= 0)
            tints.push_back({QRectF(0, 0, x, h), in.rulerPasse});
    }
    return tints;
}

// Codes 10, 0, 1 and 4 each set both colours, in greys except where ruler time or code 10 brings
// in the application's colours; any other code keeps the current pair.
ZEVTlineRulerColours rulerColoursForCode(int code, bool siRulerTime, const QColor& appPasse, const QColor& appFutur,
                                         const ZEVTlineRulerColours& current)
{
    switch (code) {
    case 10:
        return {appPasse, appFutur};
    case 0:
        return {gris(0.8), siRulerTime ? appFutur : gris(0.71)};
    case 1:
        return {siRulerTime ? appPasse : gris(0.51), gris(0.8)};
    case 4:
        return {gris(0.8), gris(0.8)};
    default:
        return current;
    }
}

} // namespace tallomer
