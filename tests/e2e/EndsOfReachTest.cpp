// The first and last moment a person can take the Search cursor to, in the running program: the
// zoom menu at the last day, the wheel past the end and a year typed before the first one all stop
// at the moments the date boxes can show, with "Tink"; the Search cursor that follows the clock
// stands still at the end; and the strip draws nothing beyond the last moment.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "platform/CalendarDate.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"
#include "ruler/ZEVTlineView.h"
#include "widgets/ZEVButton.h"

#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>

namespace e2e {
namespace {

class EndsOfReach : public E2EWithSound<RecordingSound> {
protected:
    KELICurseur* search() const { return space()->searchCurseur(); }
    int tinksOfReach() const { return int(sound.played.count(QStringLiteral("Tink"))); }

    // The bar shown and the Search cursor made active with its button.
    void startSearchingAtTheEnds()
    {
        startWithTheBar();
        click(bar()->searchButton());
        ASSERT_EQ(space()->actifCurseur(), search());
    }
    // What the Search cursor's two boxes read.
    QString searchBoxes() const { return bar()->nowDatePicker()->text() + " " + bar()->nowHourPicker()->text(); }
    // Points of the strip near the colour of its labels and ticks, right of x.
    int inkRightOf(double x) const
    {
        const QImage shot = strip()->grab().toImage();
        const QColor encre = strip()->foregroundColor();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int px = int(std::ceil(x)); px < shot.width(); ++px) {
                const QColor c = shot.pixelColor(px, y);
                n += std::abs(c.red() - encre.red()) + std::abs(c.green() - encre.green()) +
                         std::abs(c.blue() - encre.blue()) < 150;
            }
        return n;
    }
    // The strip zoomed to this year, then to `step` ("Next Year" or "Previous Year").
    void zoomRulerToTheYearAnd(const QString& step)
    {
        for (const QString& item : {QStringLiteral("This Year"), step}) {
            chooseSubmenuItemTitled(KELMainMenu::kMenuTime, QStringLiteral("Zoom the Ruler"), item);
            advanceUntil([&] { return ruler()->siAccepteDeplacement(); }, 0.1, 3.0);
        }
        advance(0.5);
    }
    void zoomSearchTo(const QString& period)
    {
        chooseSubmenuItemTitled(KELMainMenu::kMenuTime, QStringLiteral("Zoom"), period);
        advanceUntil([&] { return ruler()->siAccepteDeplacement(); }, 0.1, 3.0);
        advance(0.5);
    }
    // Where a date lies along the strip, in its points.
    double stripX(KELDate date) const
    {
        return ruler()->tlineType()->relativeCoordinateForDate(date) * (strip()->width() - 1);
    }
};

TEST_F(EndsOfReach, ThisYearOnTheLastDayStopsTheSearchCursorAtTheLastMomentAndTheStripEndsThere)
{
    startSearchingAtTheEnds();
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("99991231"));
    ASSERT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("9999-12-31"));
    const int tinks = tinksOfReach();

    chooseSubmenuItemTitled(KELMainMenu::kMenuTime, QStringLiteral("Zoom"), QStringLiteral("This Year"));
    advanceUntil([&] { return ruler()->siAccepteDeplacement(); }, 0.1, 3.0);
    advance(0.5);
    EXPECT_EQ(searchBoxes(), QStringLiteral("9999-12-31 23:59:59")) << "the year's end is past what the box shows";
    EXPECT_EQ(search()->now(), CalendarDate::dernierMoment());
    EXPECT_GT(tinksOfReach(), tinks);
    EXPECT_EQ(bar()->fromDatePicker()->text(), QStringLiteral("9999-01-01 00:00")) << "the context holds the year";

    // It stands still there while the clock goes on.
    advance(30);
    EXPECT_EQ(searchBoxes(), QStringLiteral("9999-12-31 23:59:59"));
    EXPECT_EQ(search()->now(), CalendarDate::dernierMoment());

    // The strip over the year and the one after it: nothing is drawn past the last moment.
    zoomRulerToTheYearAnd(QStringLiteral("Next Year"));
    const double fin = stripX(CalendarDate::dernierMoment());
    ASSERT_GT(fin, 100);
    ASSERT_LT(fin, strip()->width() - 100) << "the strip shows the time after the last moment";
    EXPECT_GT(inkRightOf(0) - inkRightOf(fin), 100) << "the year 9999 is drawn";
    EXPECT_EQ(inkRightOf(fin + 3), 0) << "no label nor tick past the last moment";
}

// Stopped at the last moment only because it got there, the Search cursor follows the clock again
// once the user brings it back, whatever mover did it.
TEST_F(EndsOfReach, TheSearchCursorStoppedAtTheEndFollowsTheClockAgainOnceBroughtBack)
{
    startSearchingAtTheEnds();
    ASSERT_NE(search()->typeInt(), KELICurseur::kFixe);
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("99991231"));
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("235950"));
    advance(20);
    ASSERT_EQ(searchBoxes(), QStringLiteral("9999-12-31 23:59:59"));
    ASSERT_EQ(search()->typeInt(), KELICurseur::kFixe);

    // The hour's arrow takes it an hour back: it runs on from there.
    ZEVRulerDatePicker* heure = bar()->nowHourPicker();
    QTest::mouseClick(heure, Qt::LeftButton, {}, QPoint(4, heure->height() / 2));
    pump();
    key(Qt::Key_Home);
    key(Qt::Key_Down);
    advance(0.5);
    const double ramene = search()->now();
    EXPECT_NEAR(ramene, CalendarDate::dernierMoment() - 3600.0, 1.0);
    advance(10);
    EXPECT_NEAR(search()->now() - ramene, 10.0, 0.5) << "it stands still where it was brought";
    EXPECT_EQ(searchBoxes().left(16), QStringLiteral("9999-12-31 23:00")) << "a step inside the year went to its end: " << searchBoxes().toStdString();
    EXPECT_NE(searchBoxes(), QStringLiteral("9999-12-31 22:59:59"));

    // At the end again it stops again; a typed day brings it back and it runs again.
    advance(3600);
    ASSERT_EQ(searchBoxes(), QStringLiteral("9999-12-31 23:59:59"));
    ASSERT_EQ(search()->typeInt(), KELICurseur::kFixe);
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("99990601"));
    const double juin = search()->now();
    advance(30);
    EXPECT_NEAR(search()->now() - juin, 30.0, 0.5);
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("9999-06-02")) << "the last second of the day, then the next";
}

// The From box, the edge of the Search cursor's context, stops at the first moment whether a zoom
// or its arrow takes it there, with "Tink", and never shows a year before the first.
TEST_F(EndsOfReach, TheFromBoxStopsAtTheFirstMomentWhenAZoomOrItsArrowTakesItPast)
{
    startSearchingAtTheEnds();
    ZEVRulerDatePicker* from = bar()->fromDatePicker();
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("01000315"));
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("120000"));
    zoomSearchTo(QStringLiteral("This Month"));
    ASSERT_TRUE(from->isVisible());
    ASSERT_EQ(from->text(), QStringLiteral("0100-03-01 00:00"));

    // A year back from March of the first year: the first moment, not March left as it was.
    int tinks = tinksOfReach();
    clickBoxArrow(from, false);
    EXPECT_EQ(from->text(), QStringLiteral("0100-01-01 00:00"));
    EXPECT_NEAR(search()->nowIn(), CalendarDate::premierMoment(), 2.0);
    EXPECT_EQ(tinksOfReach(), tinks + 1);
    clickBoxArrow(from, false);
    EXPECT_EQ(from->text(), QStringLiteral("0100-01-01 00:00"));
    EXPECT_EQ(tinksOfReach(), tinks + 2);

    // The week of the first day began in the year 99: the context stops at the first moment.
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("01000101"));
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("000000"));
    tinks = tinksOfReach();
    zoomSearchTo(QStringLiteral("This Week"));
    ASSERT_TRUE(from->isVisible());
    EXPECT_EQ(from->text(), QStringLiteral("0100-01-01 00:00"));
    EXPECT_GE(search()->nowIn(), CalendarDate::premierMoment());
    EXPECT_EQ(tinksOfReach(), tinks + 1);
    EXPECT_GT(search()->now() - search()->nowIn(), 86400.0) << "the context is gone";
}

// An arrow of the Search box that would pass the last moment takes the cursor to it, as the wheel
// does; one that passes no end leaves it where it was.
TEST_F(EndsOfReach, AnHourStepPastTheLastMomentStopsThere)
{
    startSearchingAtTheEnds();
    ZEVRulerDatePicker* heure = bar()->nowHourPicker();
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("99990601"));
    typeIntoBox(heure, 2, QStringLiteral("233000"));
    int tinks = tinksOfReach();
    QTest::mouseClick(heure, Qt::LeftButton, {}, QPoint(4, heure->height() / 2));
    pump();
    key(Qt::Key_Home);
    key(Qt::Key_Up);
    advance(0.5);
    EXPECT_EQ(searchBoxes().left(16), QStringLiteral("9999-06-02 00:30"))
        << "a step inside the year went to its end: " << searchBoxes().toStdString();
    // A field at its end in the last year carries as in any other: it was refused with the sound
    // of the last moment, though none was reached.
    // The caret to the character `position` of the date, and an arrow up.
    const auto upAt = [&](int position) {
        key(Qt::Key_Home);
        for (int i = 0; i < position; ++i)
            key(Qt::Key_Right);
        key(Qt::Key_Up);
    };
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("99990630"));
    upAt(8);
    advance(0.5);
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("9999-07-01"));
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("99991130"));
    upAt(5);
    advance(0.5);
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("9999-12-30")) << "November's month up";
    EXPECT_EQ(tinksOfReach(), tinks);

    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("99991231"));
    typeIntoBox(heure, 2, QStringLiteral("233000"));
    tinks = tinksOfReach();
    QTest::mouseClick(heure, Qt::LeftButton, {}, QPoint(4, heure->height() / 2));
    pump();
    key(Qt::Key_Home);
    key(Qt::Key_Up);
    advance(0.5);
    EXPECT_EQ(searchBoxes(), QStringLiteral("9999-12-31 23:59:59"));
    EXPECT_EQ(search()->now(), CalendarDate::dernierMoment());
    EXPECT_EQ(tinksOfReach(), tinks + 1);
}

TEST_F(EndsOfReach, TheWheelOverTheSearchBoxStopsAtTheLastMoment)
{
    startSearchingAtTheEnds();
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("99991231"));
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("233000"));
    ASSERT_EQ(searchBoxes(), QStringLiteral("9999-12-31 23:30:00"));
    const int tinks = tinksOfReach();

    ZEVRulerBox* box = bar()->nowBox();
    const QPoint at = box->rect().center();
    for (int i = 0; i < 80; ++i) {
        QWheelEvent e(at, box->mapToGlobal(QPointF(at)), QPoint(), QPoint(-120, 0), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &e);
        advance(0.05);
    }
    advance(1.0);
    EXPECT_EQ(searchBoxes(), QStringLiteral("9999-12-31 23:59:59"));
    EXPECT_EQ(search()->now(), CalendarDate::dernierMoment());
    EXPECT_GT(tinksOfReach(), tinks);
}

TEST_F(EndsOfReach, AYearBeforeTheFirstIsRefusedAndTheArrowsStopAtTheFirstMoment)
{
    startSearchingAtTheEnds();
    const double avant = search()->now();
    // Year 1 typed: the fields refuse to step from it, and Return refuses it.
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("0001"), false);
    int beeps = sound.beeps;
    key(Qt::Key_Down);
    EXPECT_EQ(sound.beeps, beeps + 1);
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(sound.beeps, beeps + 2);
    EXPECT_NEAR(search()->now(), avant, 2.0);
    key(Qt::Key_Escape);
    advance(0.5);

    // The first day the fields hold, at its first second: the arrows go no further back.
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("01000101"));
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("000000"));
    ASSERT_EQ(searchBoxes(), QStringLiteral("0100-01-01 00:00:00"));
    ASSERT_NEAR(search()->now(), CalendarDate::premierMoment(), 1.0);
    const int tinks = tinksOfReach();
    beeps = sound.beeps;
    // The cursor follows the clock: the seconds' arrow first takes it back to the first second,
    // and only the next one is refused.
    for (auto [p, downs] : {std::pair{bar()->nowDatePicker(), 1}, std::pair{bar()->nowHourPicker(), 2}}) {
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(4, p->height() / 2));
        pump();
        for (int i = 0; i < downs; ++i) {
            key(Qt::Key_Down);
            advance(0.5);
        }
    }
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("0100-01-01"));
    EXPECT_NEAR(search()->now(), CalendarDate::premierMoment(), 2.0);
    EXPECT_EQ(tinksOfReach(), tinks + 2) << "each arrow at the first moment";
    EXPECT_EQ(sound.beeps, beeps);

    // The strip over the year before and the first one: nothing drawn before the first moment.
    zoomRulerToTheYearAnd(QStringLiteral("Previous Year"));
    const double debut = stripX(CalendarDate::premierMoment());
    ASSERT_GT(debut, 100) << "the strip shows the time before the first moment";
    ASSERT_LT(debut, strip()->width() - 100);
    EXPECT_GT(inkRightOf(debut), 100) << "the year 100 is drawn";
    EXPECT_EQ(inkRightOf(0) - inkRightOf(debut - 20), 0) << "no label nor tick before the first moment but the first year's, centred on it";
}

// The strip reaches past the last moment; its Until box shows the last moment, a year it can show,
// and its arrows step from what it shows.
TEST_F(EndsOfReach, TheUntilBoxOfAStripPastTheLastMomentShowsTheLastMomentAndStepsFromIt)
{
    startSearchingAtTheEnds();
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("99991231"));
    zoomRulerToTheYearAnd(QStringLiteral("Next Year"));
    click(bar()->rulerButton());
    ASSERT_TRUE(bar()->stateOfRulerButton());
    KELIContexte* range = space()->tlContexte();
    ASSERT_GT(range->nowOut(), CalendarDate::dernierMoment() + 86400.0) << "the strip ends before the last moment";
    ZEVRulerDatePicker* until = bar()->toDatePicker();
    advance(0.5);
    ASSERT_TRUE(until->isVisible());
    EXPECT_EQ(until->text(), QStringLiteral("9999-12-31 23:59"));
    EXPECT_EQ(bar()->fromDatePicker()->text().left(4), QStringLiteral("9999"));

    // A year on from what it shows is past the end: "Tink", and the strip stays.
    const double out = range->nowOut();
    const int tinks = tinksOfReach();
    clickBoxArrow(until, true);
    EXPECT_EQ(tinksOfReach(), tinks + 1);
    EXPECT_NEAR(range->nowOut(), out, 1.0) << "the strip moved";
    EXPECT_EQ(until->text(), QStringLiteral("9999-12-31 23:59"));

    // A year back from what it shows: before the strip's start, so the strip keeps its shortest span.
    clickBoxArrow(until, false);
    EXPECT_EQ(until->text(), QStringLiteral("9999-01-01 00:01"));
    EXPECT_NEAR(range->nowOut() - range->nowIn(), 60.0, 0.01);
    EXPECT_EQ(sound.beeps, 0);
}

// The strip reaching back before the first moment: its From box shows the first moment, and a
// step back from it goes nowhere.
TEST_F(EndsOfReach, TheFromBoxOfAStripBeforeTheFirstMomentShowsTheFirstMoment)
{
    startSearchingAtTheEnds();
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("01000101"));
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("000000"));
    zoomRulerToTheYearAnd(QStringLiteral("Previous Year"));
    click(bar()->rulerButton());
    ASSERT_TRUE(bar()->stateOfRulerButton());
    KELIContexte* range = space()->tlContexte();
    ASSERT_LT(range->nowIn(), CalendarDate::premierMoment() - 86400.0) << "the strip begins after the first moment";
    ZEVRulerDatePicker* from = bar()->fromDatePicker();
    advance(0.5);
    ASSERT_TRUE(from->isVisible());
    EXPECT_EQ(from->text(), QStringLiteral("0100-01-01 00:00"));

    const double in = range->nowIn();
    const int tinks = tinksOfReach();
    clickBoxArrow(from, false);
    EXPECT_EQ(tinksOfReach(), tinks + 1);
    EXPECT_NEAR(range->nowIn(), in, 1.0) << "the strip moved";
    EXPECT_EQ(from->text(), QStringLiteral("0100-01-01 00:00"));
    EXPECT_EQ(sound.beeps, 0);
}

} // namespace
} // namespace e2e
