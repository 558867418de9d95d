/*
 * Builds date rulers from property-list tables and answers which marks fall in a span. A ruler
 * owns its units and holds a date window (in, out, length), and each unit points back at it. A
 * mark stores only relative coordinates against its unit's ruler, so every conversion between a
 * mark and dates goes from mark to unit to ruler. A date unit has a calendar unit, laid on a [0,
 * 1] axis, produce the marks, then filters them and re-expresses them on its own ruler, caching
 * the last answer per range and step-up filter.
 */
#include "browser/GUIRulerType.h"

#include "platform/CalendarDate.h"
#include "platform/files/PropertyList.h"
#include "ruler/ZEVTlineType.h"
#include "ruler/ZEVTlineUnit.h"
#include "runtime/Log.h"

#include <QDir>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tallomer {

// ---- marks ----

void GUIRulerMark::setInDate(KELDate inDate, KELDate outDate)
{
    // A mark without a unit, or whose unit has no ruler yet, stores 0 for both ends; on a date
    // ruler spanning 100 to 200, dates 150 and 175 become 0.5 and 0.75.
    const GUIRulerType* r = unit_ ? unit_->ruler() : nullptr;
    relativeStart_ = r ? r->relativeCoordinateForDate(inDate) : 0.0;
    relativeEnd_ = r ? r->relativeCoordinateForDate(outDate) : 0.0;
}

KELDate GUIRulerMark::inDate() const
{
    const GUIRulerType* r = unit_ ? unit_->ruler() : nullptr;
    // The date is rebuilt from the stored relative start, so moving the ruler's window changes the
    // date a mark reports although the mark itself is unchanged.
    return r ? r->dateForRelativeCoordinate(relativeStart_) : 0.0;
}

KELDate GUIRulerMark::outDate() const
{
    const GUIRulerType* r = unit_ ? unit_->ruler() : nullptr;
    return r ? r->dateForRelativeCoordinate(relativeEnd_) : 0.0;
}

// Only the unit and both ends carry over; the title and step-up cycle stay as a freshly built mark
// has them.
GUIRulerMark GUIRulerMark::copy() const
{
    GUIRulerMark c(unit_);
    c.setInDate(inDate(), outDate());
    return c;
}

QString GUIRulerMark::description() const
{
    return QStringLiteral("%1 <GUIRulerMark: 0x%2> : %3 , %4")
        .arg(unit_ ? unit_->name() : QString(), QString::number(quintptr(this), 16), title_,
             QString::number(stepUpCycle_));
}

// ---- units ----

namespace {

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647, and anything below the int
// minimum becomes that minimum.
int entier32(long long v)
{
    return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Only integer-typed variants count; a double such as 5.0 is rejected, not truncated.
bool siEntier(const QVariant& v) { return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int; }

} // namespace

// A failed read discards the half-built unit and leaves its reason in error; a missing or unknown
// class returns null with its own message.
std::unique_ptr<GUIRulerUnit> GUIRulerUnit::unitWithDictionary(const QVariantMap& entry, QString* error)
{
    const QString classe = entry.value(QStringLiteral("class")).toString();
    if (classe == QLatin1String("GUIRulerUnitDate")) {
        auto u = std::make_unique<GUIRulerUnitDate>();
        if (!u->lireDate(entry, error))
            return nullptr;
        return u;
    }
    if (classe == QLatin1String("GUIRulerUnit")) {
        auto u = std::make_unique<GUIRulerUnit>();
        if (!u->lire(entry, error))
            return nullptr;
        return u;
    }
    if (error)
        *error = classe.isEmpty() ? QStringLiteral("no class")
                                  : QStringLiteral("no unit class \"%1\"").arg(classe);
    return nullptr;
}

bool GUIRulerUnit::lire(const QVariantMap& entry, QString* error)
{
    name_ = entry.value(QStringLiteral("name")).toString();
    bool ok = false;
    const double l = entry.value(QStringLiteral("typicalEventLength")).toDouble(&ok);
    // An absent, unparsable or infinite length becomes 0.
    typicalEventLength_ = ok && std::isfinite(l) ? l : 0.0;
    typicalEventTitle_ = entry.value(QStringLiteral("typicalEventTitle")).toString();
    // Names that are not strings are dropped silently, whereas a non-integer step-up cycle fails
    // the whole unit.
    for (const QVariant& v : entry.value(QStringLiteral("includedUnitsNames")).toList())
        if (v.typeId() == QMetaType::QString)
            includedUnitsNames_.append(v.toString());
    for (const QVariant& v : entry.value(QStringLiteral("stepUpCycles")).toList()) {
        if (!siEntier(v)) {
            if (error)
                *error = QStringLiteral("the %1 unit has a step-up cycle that is not an integer").arg(name_);
            return false;
        }
        stepUpCycles_.push_back(entier32(v.toLongLong()));
    }
    // A missing key reads as 0; chooseDisplayedUnits later treats any non-positive value as 1.
    largestRelevantStepUpCycle_ = entier32(entry.value(QStringLiteral("largestRelevantStepUpCycle")).toLongLong());
    clacStepUpCycleCArray();
    events_.reserve(1000);
    return true;
}

// Rebuilds the zero-terminated copy of the cycles, stopping at the first zero: [1, 5, 0, 10] gives
// [1, 5, 0], and an empty list gives [0].
void GUIRulerUnit::clacStepUpCycleCArray()
{
    stepUpCycleCArray_.clear();
    for (int c : stepUpCycles_) {
        if (c == 0)
            break;
        stepUpCycleCArray_.push_back(c);
    }
    stepUpCycleCArray_.push_back(0);
}

double GUIRulerUnit::typicalEventRelativeLength() const
{
    if (!ruler_)
        return 0.0;
    // One typical event as a fraction of the ruler: on a date ruler 3600 s long, a 60 s event
    // gives 60 / 3600 ≈ 0.0167.
    return ruler_->relativeCoordinateForDate(ruler_->inDate() + typicalEventLength_);
}

// Values below 1 are raised to 1, so 0 or a negative filter means no filtering.
void GUIRulerUnit::setMinStepUpCycle(int filter) { stepUpCycleFilter_ = std::max(1, filter); }

void GUIRulerUnit::dirty()
{
    stepUpCycleFilter_ = 1;
    clacStepUpCycleCArray();
}

// The base unit produces no marks; it only empties and returns its buffer.
const std::vector<GUIRulerMark>& GUIRulerUnit::eventsIntersectingInDate(KELDate, KELDate)
{
    events_.clear();
    return events_;
}

// The returned reference is the unit's own buffer, overwritten by its next query; without a ruler
// it is the empty list.
const std::vector<GUIRulerMark>& GUIRulerUnit::eventsWithinRelative(double r0, double r1)
{
    if (!ruler_)
        return eventsIntersectingInDate(0, 0);
    return eventsIntersectingInDate(ruler_->dateForRelativeCoordinate(r0), ruler_->dateForRelativeCoordinate(r1));
}

const std::vector<GUIRulerMark>& GUIRulerUnit::events() { return eventsIntersectingInDate(inDate(), outDate()); }

KELDate GUIRulerUnit::inDate() const { return ruler_ ? ruler_->inDate() : 0.0; }
KELDate GUIRulerUnit::outDate() const { return ruler_ ? ruler_->outDate() : 0.0; }

GUIRulerUnitDate::GUIRulerUnitDate() = default;
GUIRulerUnitDate::~GUIRulerUnitDate() = default;

// The base fields come first, so a bad step-up cycle fails the date unit too; the whole entry is
// kept because calendarSetUp rebuilds the calendar from it on every dirty.
bool GUIRulerUnitDate::lireDate(const QVariantMap& entry, QString* error)
{
    if (!lire(entry, error))
        return false;
    format_ = entry.value(QStringLiteral("format")).toString();
    entry_ = entry;
    logFormat("_format = %s", qUtf8Printable(format_));
    calendarSetUp();
    return true;
}

void GUIRulerUnitDate::calendarSetUp()
{
    // Invalidates the cached answer, since a new calendar may give other marks for the same range
    // and filter.
    siDerniere_ = false;
    QString why;
    calendrier_ = ZEVTlineUnit::initWithDictionary(entry_, &why);
    if (!calendrier_) {
        logFormat("GUIRulerUnitDate: the %s unit makes no marks: %s", qUtf8Printable(name()), qUtf8Printable(why));
        // Without a calendar the unit still answers, but every query returns an empty list.
        axe_.reset();
        return;
    }
    // Over [0, 1] a relative coordinate is the date itself, exactly: the calendar's marks hand
    // their dates over unrounded.
    axe_ = std::make_unique<ZEVTlineType>();
    axe_->setInDate(0.0, 1.0);
    calendrier_->setTlineType(axe_.get());
}

void GUIRulerUnitDate::dirty()
{
    GUIRulerUnit::dirty();
    calendarSetUp();
}

const std::vector<GUIRulerMark>& GUIRulerUnitDate::eventsIntersectingInDate(KELDate a, KELDate b)
{
    const int f = stepUpCycleFilter();
    // The cache matches exactly: only the same filter and the very same in and out dates reuse the
    // last marks; any change regenerates them all.
    if (siDerniere_ && f == lastReturnedEventsStepUpCycle_ && a == lastReturnedEventsInDate_ &&
        b == lastReturnedEventsOutDate_)
        return events_;
    siDerniere_ = true;
    lastReturnedEventsStepUpCycle_ = f;
    lastReturnedEventsInDate_ = a;
    lastReturnedEventsOutDate_ = b;
    events_.clear();
    if (!calendrier_)
        return events_;
    calendrier_->setMinStepUpCycle(f);
    // Nothing begins where no cursor can go, as on the time strip.
    const KELDate premier = CalendarDate::premierMoment();
    const KELDate dernier = CalendarDate::dernierMoment();
    // Dates come from the [0, 1] axis unrounded, and setInDate turns them into this unit's ruler's
    // relative coordinates.
    for (const ZEVTlineMark& m : calendrier_->eventsIntersectingInDate(a, b)) {
        if (m.inDate() < premier || m.inDate() > dernier)
            continue;
        GUIRulerMark mark = GUIRulerMark::rulerMarkWithUnit(this);
        mark.setTitle(m.title());
        mark.setStepUpCycle(entier32(m.stepUpCycle()));
        mark.setInDate(m.inDate(), m.outDate());
        events_.push_back(std::move(mark));
    }
    return events_;
}

// ---- rulers ----

std::unique_ptr<GUIRulerType> GUIRulerType::rulerWithSpaceName(const QString& name, const QString& folder)
{
    // Reads <folder>/browser/<name>Ruler.table; a missing file, a parse error or a top level that
    // is not a dictionary all log and return null.
    const QString path = QDir(folder).filePath(QStringLiteral("browser/") + name + QStringLiteral("Ruler.table"));
    const PropertyListRead read = readPropertyListFile(path);
    if (!read || read.value->typeId() != QMetaType::QVariantMap) {
        logFormat("GUIRulerType rulerWithSpaceName: no ruler: %s",
                  qUtf8Printable(read ? path + QStringLiteral(" holds no dictionary") : read.error));
        return nullptr;
    }
    return rulerWithDictionary(read.value->toMap());
}

std::unique_ptr<GUIRulerType> GUIRulerType::rulerWithDictionary(const QVariantMap& table)
{
    const QString classe = table.value(QStringLiteral("class")).toString();
    std::unique_ptr<GUIRulerType> ruler;
    if (classe == QLatin1String("GUIRulerTypeDate"))
        ruler = std::make_unique<GUIRulerTypeDate>();
    else if (classe == QLatin1String("GUIRulerType"))
        ruler = std::make_unique<GUIRulerType>();
    if (!ruler) {
        logFormat("GUIRulerType rulerWithDictionary: no ruler class \"%s\"", qUtf8Printable(classe));
        return nullptr;
    }
    ruler->initWithDictionary(table);
    return ruler;
}

void GUIRulerType::initWithDictionary(const QVariantMap& table)
{
    spaceName_ = table.value(QStringLiteral("spaceName")).toString();
    const QVariantList entries = table.value(QStringLiteral("units")).toList();
    // A bad unit entry is logged with its index and skipped; the ruler is still built from the
    // rest, possibly with no units.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QString error = QStringLiteral("not a dictionary");
        std::unique_ptr<GUIRulerUnit> unit = entries[i].typeId() == QMetaType::QVariantMap
                                                 ? GUIRulerUnit::unitWithDictionary(entries[i].toMap(), &error)
                                                 : nullptr;
        if (!unit) {
            logFormat("GUIRulerType initWithDictionary: unit %lld left out: %s", static_cast<long long>(i),
                      qUtf8Printable(error));
            continue;
        }
        // Marks and typicalEventRelativeLength reach the window through this back-pointer; units_
        // owns the unit, so the pointer lasts as long as the ruler.
        unit->setRuler(this);
        units_.push_back(std::move(unit));
    }
}

void GUIRulerType::setInDate(KELDate inDate, KELDate outDate)
{
    inDate_ = inDate;
    outDate_ = outDate;
    // Nothing is checked: out before in gives a negative length, which relativeCoordinateForDate
    // maps to 0.
    length_ = outDate - inDate;
}

// Names need not be unique; every match comes back in table order, still owned by the ruler.
std::vector<GUIRulerUnit*> GUIRulerType::unitsWithName(const QString& name) const
{
    std::vector<GUIRulerUnit*> v;
    for (const auto& u : units_)
        if (u->name() == name)
            v.push_back(u.get());
    return v;
}

double GUIRulerTypeDate::relativeCoordinateForDate(KELDate date) const
{
    const double l = lenght();
    // A zero, negative or non-finite length, or a non-finite date, gives 0 instead of dividing;
    // otherwise with in 100 and out 200, date 150 gives 0.5, and dates outside the window fall
    // below 0 or above 1.
    if (!(l > 0) || !std::isfinite(l) || !std::isfinite(date))
        return 0.0;
    return (date - inDate()) / l;
}

KELDate GUIRulerTypeDate::dateForRelativeCoordinate(double r) const
{
    // A non-finite coordinate falls back to the window's start; otherwise 0.5 on the window 100 to
    // 200 gives 150.
    if (!std::isfinite(r))
        return inDate();
    return r * lenght() + inDate();
}

} // namespace tallomer
