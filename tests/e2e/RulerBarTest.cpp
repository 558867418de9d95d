// The ruler bar in the running program: shown over the strip while the time bar is on, its Search
// button clicked and its pickers typed into as a user does, moving the Search cursor to the hour
// whose desk then shows, a time typed at a person's pace surviving the refreshes of the dates, a
// date and a time typed with their separators, days and hours that do not exist refused aloud
// (the 31st of April, a 24th hour, a time the clocks skip), a date typed and not entered kept by a
// quit, by a press of the Now or Ruler button, by a preset and by the wheel, and typed slowly
// keeping the time of day shown; its buttons' second presses, the calendar opened from a box's
// menu, and its layout following the window's width whatever widths it went through, the calendar
// going with it; the calendar browsed to another month and back with the cursor.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/model/ZEVDeskClass.h"
#include "engine/KELICurseur.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerPresetButton.h"
#include "ruler/ZEVRulerStandIns.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"
#include "ruler/ZEVTlineView.h"
#include "ruler/ZEVZoomPeriods.h"
#include "widgets/ZEVButton.h"

#include "look/KELSharedResources.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVStampClass.h"
#include "tests/support/TimeZone.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <ostream>

namespace e2e {
namespace {

class RulerBar : public E2EWithSound<RecordingSound> {
protected:
    void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = {})
    {
        QTest::mouseClick(w, button, {}, at.isNull() ? w->rect().center() : at);
        pump();
    }
    // The menu a right click on the box opened, once it shows. The click comes through the
    // window, as the desktop's do, which makes the context menu event of it.
    QMenu* rightClick(ZEVRulerBox* box)
    {
        QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {},
                          box->mapTo(window(), QPoint(2, box->height() / 2)));
        pump();
        return box->menu()->isVisible() ? box->menu() : nullptr;
    }
    void choose(QMenu* menu, const QString& title)
    {
        for (QAction* a : menu->actions())
            if (a->text() == title) {
                click(menu, Qt::LeftButton, menu->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << "no item " << title.toStdString();
    }
    // Clicks a day of the month the calendar shows: the days of the months around it are shown
    // too, before (23 and later) and after (14 and before).
    void clickDay(QCalendarWidget* calendar, int day)
    {
        auto* view = calendar->findChild<QAbstractItemView*>();
        ASSERT_NE(view, nullptr);
        QModelIndex found;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                const QModelIndex i = view->model()->index(r, c);
                if (i.data().toString() == QString::number(day) && (day > 14 || !found.isValid()))
                    found = i;
            }
        ASSERT_TRUE(found.isValid()) << day;
        click(view->viewport(), Qt::LeftButton, view->visualRect(found).center());
    }
    // The stamp of the Home Time.
    int homeTimeState() const
    {
        return dynamic_cast<ZEVStampClass*>(ruler()->stampClass())->stateOfNowPresetWithStampInt(2000009);
    }


    // The bar shown and its Search button pressed: the Search cursor, active (nullptr otherwise).
    KELICurseur* startSearching()
    {
        startWithTheBar();
        click(bar()->searchButton());
        return space()->actifCurseur() == space()->searchCurseur() ? space()->searchCurseur() : nullptr;
    }

    // A wheel turned sideways over the strip's left end, away from the cursors, as the mouse sends
    // it; the gesture then ends.
    void wheelOverTheStrip()
    {
        const QPointF at(2, strip()->height() / 2.0);
        QWheelEvent e(at, strip()->mapToGlobal(at), QPoint(), QPoint(120, 0), Qt::NoButton, {}, Qt::NoScrollPhase,
                      true);
        QApplication::sendEvent(strip(), &e);
        advance(1);
    }
};

TEST_F(RulerBar, TheTimeBarShowsOverTheStripAndItsSearchButtonAndPickersTakeTheSearchCursorToAnHour)
{
    start();
    ASSERT_NE(bar(), nullptr);
    EXPECT_FALSE(bar()->isVisible()) << "the time bar is off at first";
    values->setValue("ZEVShowZevMenu", true);
    // It slides in over the strip.
    advance(1);
    const int w = window()->spaceView()->width();
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(bar()->geometry(), QRect(0, 0, w, 23));
    EXPECT_EQ(strip()->geometry(), QRect(0, 23, w, 36)) << "the strip right under the bar";
    EXPECT_FALSE(space()->frontViewer()->siTimebarClosed());
    EXPECT_FALSE(bar()->fromBox()->isHidden()) << "the Now cursor's dates, all three";
    EXPECT_FALSE(bar()->toBox()->isHidden());

    // A file's icon that was on the Now desk for one hour, two hours ago.
    const auto placed = fileIconShownForAnHour(QStringLiteral("notes.txt"));
    KELI* item = placed.first;
    const double added = placed.second;
    ASSERT_NE(item, nullptr);

    KELICurseur* search = space()->searchCurseur();
    window()->activateWindow();
    pump();
    QTest::mouseClick(bar()->searchButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(space()->actifCurseur(), search);
    EXPECT_TRUE(bar()->stateOfSearchButton());
    EXPECT_FALSE(bar()->stateOfNowButton());

    // Half an hour after the file came, as the local clock reads it: the day, then the time.
    const QDateTime target = *ZEVChampsPourDate(added + 1800);
    typeIntoBox(bar()->nowDatePicker(), 4, target.date().toString(QStringLiteral("yyyyMMdd")));
    typeIntoBox(bar()->nowHourPicker(), 2, target.time().toString(QStringLiteral("HHmmss")));
    EXPECT_EQ(ZEVChampsPourDate(search->now()), target);
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Channel 1 | Space 1  (Past)"));
    EXPECT_TRUE(ruler()->siAccepteDeplacement());
    ZEVItemViewForDesks* v = desk(search)->itemViewForItem(item);
    EXPECT_TRUE(v && !v->isHidden()) << "the Search desk shows the icon of that hour";
    // Two days before, at the same time of day: the icon is not there yet.
    typeIntoBox(bar()->nowDatePicker(), 4, target.date().addDays(-2).toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(ZEVChampsPourDate(search->now()), QDateTime(target.date().addDays(-2), target.time(), Qt::UTC));
    v = desk(search)->itemViewForItem(item);
    EXPECT_FALSE(v && !v->isHidden());

    // The time bar off: the strip goes back to the top.
    values->setValue("ZEVShowZevMenu", false);
    advance(1);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(strip()->geometry(), QRect(0, 0, w, 36));
}

TEST_F(RulerBar, TheRulerButtonShowsTheVisibleRangeAndItsSecondPressSwapsTheCursorsWithTheRange)
{
    startWithTheBar();
    KELICurseur* now = space()->nowCurseur();
    KELICurseur* search = space()->searchCurseur();
    KELIContexte* tl = space()->tlContexte();
    // The Search cursor three hours back, where the strip still shows it.
    click(bar()->searchButton());
    ASSERT_EQ(space()->actifCurseur(), search);
    const QDateTime target = *ZEVChampsPourDate(search->now() - 3 * 3600);
    QTest::mouseClick(bar()->nowHourPicker(), Qt::LeftButton, {}, QPoint(4, 8));
    key(Qt::Key_Home);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(window()->focusWidget(), target.time().toString(QStringLiteral("HHmmss")));
    key(Qt::Key_Return);
    advance(0.5);
    ASSERT_EQ(ZEVChampsPourDate(search->now())->time(), target.time());

    click(bar()->rulerButton());
    EXPECT_TRUE(bar()->stateOfRulerButton());
    EXPECT_EQ(bar()->searchButton()->state(), kZEVStateMixed) << "the active cursor's button";
    EXPECT_FALSE(bar()->stateOfSearchButton());
    EXPECT_EQ(space()->actifCurseur(), search);
    EXPECT_EQ(bar()->fromDatePicker()->text(), ZEVChampsPourDate(tl->nowIn())->toString("yyyy-MM-dd HH:mm"))
        << "the visible range's edges";
    EXPECT_EQ(bar()->toDatePicker()->text(), ZEVChampsPourDate(tl->nowOut())->toString("yyyy-MM-dd HH:mm"));
    EXPECT_FALSE(bar()->fromBox()->isHidden());
    EXPECT_FALSE(bar()->toBox()->isHidden());

    // Pressed again: the Now cursor becomes active and the range keeps its place around it.
    const double before = now->now() - (tl->nowIn() + tl->nowOut()) / 2;
    const double placeOfSearch = search->now() - (tl->nowIn() + tl->nowOut()) / 2;
    click(bar()->rulerButton());
    EXPECT_EQ(space()->actifCurseur(), now);
    EXPECT_EQ(bar()->nowButton()->state(), kZEVStateMixed);
    EXPECT_NEAR(now->now() - (tl->nowIn() + tl->nowOut()) / 2, placeOfSearch, 1) << "not " << before;
    EXPECT_TRUE(ruler()->siAccepteDeplacement());
    EXPECT_EQ(sound.beeps, 0);
}

// A year shown is redrawn a few times a day: between two redraws the range runs on with the clock
// while the strip's axis stays where it was drawn. This Hour then frames the hour itself, not the
// hour shifted by the time since the last redraw.
TEST_F(RulerBar, ThisHourOfTheRulerFramesItsHourHoweverLongAgoTheYearShownWasDrawn)
{
    startWithTheBar();
    KELIContexte* tl = space()->tlContexte();
    click(bar()->rulerButton());
    ASSERT_TRUE(bar()->stateOfRulerButton());
    auto zoom = [this](const char* item) {
        QMenu* menu = rightClick(bar()->nowBox());
        ASSERT_NE(menu, nullptr);
        choose(menu, QString::fromLatin1(item));
        ASSERT_TRUE(advanceUntil([this] { return ruler()->siAccepteDeplacement(); }, 0.03, 3));
    };
    zoom("This Year");
    ASSERT_GT(ruler()->prochaineRecharge(), 3 * 3600.0) << "a year is not redrawn every few seconds";
    advance(2 * 3600);
    ASSERT_GT(tl->nowIn() - ruler()->tlineType()->inDate(), 3600) << "the axis as it was drawn";

    zoom("This Hour");
    const std::optional<ZEVPeriode> hour = periodeContenant(ZEVZoomUnite::Heure, space()->actifCurseur()->now());
    ASSERT_TRUE(hour);
    // The range runs on with the clock during the glide.
    EXPECT_NEAR(tl->nowIn(), hour->debut, 2);
    EXPECT_NEAR(tl->nowOut(), hour->fin, 2);
    EXPECT_EQ(bar()->fromDatePicker()->text().toStdString(),
              ZEVChampsPourDate(hour->debut)->toString("yyyy-MM-dd HH:mm").toStdString());
    EXPECT_EQ(bar()->toDatePicker()->text().toStdString(),
              ZEVChampsPourDate(hour->fin)->toString("yyyy-MM-dd HH:mm").toStdString());
    EXPECT_EQ(sound.beeps, 0);
}

// The session ends (SIGTERM's entry point) a moment into the glide of This Hour: the next start
// shows the hour the zoom was going to, not the span the glide had reached.
TEST_F(RulerBar, AZoomUnderWayWhenTheSessionEndsIsSavedWhereItWasGoing)
{
    startWithTheBar();
    KELIContexte* tl = space()->tlContexte();
    ASSERT_GT(tl->nowOut() - tl->nowIn(), 4 * 3600.0) << "the strip starts wider than an hour";
    click(bar()->rulerButton());
    ASSERT_TRUE(bar()->stateOfRulerButton());
    QMenu* menu = rightClick(bar()->nowBox());
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("This Hour"));
    advance(0.2);
    ASSERT_FALSE(ruler()->siAccepteDeplacement()) << "the glide is under way";
    ASSERT_GT(tl->nowOut() - tl->nowIn(), 2 * 3600.0);

    app()->terminate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    graph.reset();

    start();
    tl = space()->tlContexte();
    EXPECT_NEAR(tl->nowOut() - tl->nowIn(), 3600.0, 1.0);
    EXPECT_EQ(sound.beeps, 0);
    quit();
}

TEST_F(RulerBar, EscGlidesToTheHomeTimeOverTheTimeLineAndIsThereAtOnceWithTheTimeLineClosed)
{
    startWithTheBar();
    auto leaveHome = [this] {
        QMenu* menu = rightClick(bar()->nowBox());
        ASSERT_NE(menu, nullptr);
        choose(menu, QStringLiteral("This Hour"));
        advance(2);
        ASSERT_EQ(homeTimeState(), -1);
        ASSERT_EQ(space()->actifCurseur(), space()->nowCurseur());
    };
    auto escOnTheDesk = [this] {
        canvas()->setFocus(Qt::OtherFocusReason);
        pump();
        key(Qt::Key_Escape);
        pump();
    };

    // The time line shows the way Home: the ruler glides there.
    ASSERT_TRUE(space()->frontViewer()->siTlineOpened());
    leaveHome();
    escOnTheDesk();
    EXPECT_NE(homeTimeState(), 1) << "still on its way";
    advance(2);
    EXPECT_EQ(homeTimeState(), 1);

    // Nothing shows the way with the time line closed: Home is there at once.
    chooseMenuItem(KELMainMenu::kMenuView, 3);
    advance(1);
    ASSERT_FALSE(space()->frontViewer()->siTlineOpened());
    leaveHome();
    escOnTheDesk();
    EXPECT_EQ(homeTimeState(), 1);
    EXPECT_EQ(sound.beeps, 0);
}

TEST_F(RulerBar, TheNowButtonPressedAgainGoesToTheHomeTimeAndThenHasNothingToDo)
{
    startWithTheBar();
    KELIContexte* tl = space()->tlContexte();
    // This hour framed from the cursor box's menu: the Now cursor's context and the range move.
    QMenu* menu = rightClick(bar()->nowBox());
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("This Hour"));
    advance(2);
    ASSERT_TRUE(ruler()->siAccepteDeplacement());
    EXPECT_EQ(homeTimeState(), -1);
    const double span = tl->nowOut() - tl->nowIn();

    click(bar()->nowButton());
    EXPECT_EQ(homeTimeState(), 1) << "the Home Time is shown";
    EXPECT_NE(tl->nowOut() - tl->nowIn(), span);
    EXPECT_EQ(sound.beeps, 0);
    const double in = tl->nowIn(), out = tl->nowOut();
    click(bar()->nowButton());
    EXPECT_EQ(sound.beeps, 1) << "already there";
    EXPECT_EQ(tl->nowIn(), in);
    EXPECT_EQ(tl->nowOut(), out);
}

TEST_F(RulerBar, TheCalendarOpensFromTheCursorsBoxAndADayPickedThereTakesTheSearchCursorTodayTheNowCursor)
{
    startWithTheBar();
    KELICurseur* now = space()->nowCurseur();
    KELICurseur* search = space()->searchCurseur();
    ZEVRulerPickerPanel* panel = bar()->rulerPickerPanel();
    EXPECT_FALSE(panel->isVisible());
    QMenu* menu = rightClick(bar()->nowBox());
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Show Calendar"));
    advance(0.1);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(bar()->siShowRulerPickerPanel());
    const QDateTime shown = *ZEVChampsPourDate(now->now());
    EXPECT_EQ(panel->calendar()->selectedDate(), shown.date());
    EXPECT_EQ(panel->dateLine()->text(), QLocale().toString(shown.date(), QLocale::LongFormat));
    // The Now cursor's: its colour on the calendar's white, white on the panel's dark ground.
    const KELSharedResources& colours = space()->host().sharedResources();
    EXPECT_EQ(panel->calendarColor(), colours.nowCurseurColor());
    EXPECT_EQ(panel->textColor(), QColor(Qt::white));

    // Another day of the month shown, at the time of day shown.
    const int day = shown.date().day() > 20 ? 10 : shown.date().day() + 5;
    clickDay(panel->calendar(), day);
    EXPECT_EQ(space()->actifCurseur(), search);
    const QDateTime moved = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(moved.date(), QDate(shown.date().year(), shown.date().month(), day));
    EXPECT_LT(std::fabs(moved.time().secsTo(shown.time())), 2);
    EXPECT_TRUE(ruler()->siAccepteDeplacement());
    advance(0.5);
    EXPECT_EQ(panel->calendar()->selectedDate(), moved.date()) << "the calendar follows the Search cursor";
    EXPECT_EQ(panel->calendarColor(), colours.searchCurseurColor());
    EXPECT_EQ(panel->textColor(), colours.searchCurseurColor());

    // Today: the Now cursor again.
    clickDay(panel->calendar(), shown.date().day());
    EXPECT_EQ(space()->actifCurseur(), now);
    EXPECT_EQ(bar()->selectedCurseur(), now);
    panel->close();
    pump();
    EXPECT_FALSE(bar()->siShowRulerPickerPanel());
}

TEST_F(RulerBar, TheCalendarBrowsedByItsArrowsStaysThereAndFollowsTheCursorAgainWhenItChangesDay)
{
    startWithTheBar();
    KELICurseur* search = space()->searchCurseur();
    ZEVRulerPickerPanel* panel = bar()->rulerPickerPanel();
    QCalendarWidget* calendar = panel->calendar();
    QMenu* menu = rightClick(bar()->nowBox());
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Show Calendar"));
    advance(0.1);
    ASSERT_TRUE(panel->isVisible());
    const QDate today = ZEVChampsPourDate(space()->nowCurseur()->now())->date();
    const int day = today.day() > 20 ? 10 : today.day() + 5;
    clickDay(calendar, day);
    ASSERT_EQ(space()->actifCurseur(), search);
    const QDate picked(today.year(), today.month(), day);
    auto lineOf = [](QDate d) { return QLocale().toString(d, QLocale::LongFormat); };

    // A month back by the arrow: the page stays there while the cursor keeps its day.
    auto* back = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
    ASSERT_NE(back, nullptr);
    click(back);
    advance(2);
    EXPECT_EQ(calendar->monthShown(), picked.addMonths(-1).month()) << "the month browsed to";
    EXPECT_EQ(calendar->selectedDate(), picked);
    EXPECT_EQ(panel->dateLine()->text(), lineOf(picked));

    // The Now cursor pressed: calendar and date line show its day again.
    click(bar()->nowButton());
    advance(1);
    EXPECT_EQ(calendar->selectedDate(), today) << "the calendar follows the cursor after the arrows";
    EXPECT_EQ(calendar->monthShown(), today.month());
    EXPECT_EQ(panel->dateLine()->text(), lineOf(today));

    // The panel never takes the keyboard: a click on the year opens no field to type it in, and
    // the calendar goes on following the cursor.
    auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* yearField = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    ASSERT_TRUE(year && yearField);
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, year->mapTo(panel, year->rect().center()));
    advance(1);
    EXPECT_FALSE(yearField->isVisible());
    click(bar()->searchButton());
    advance(1);
    EXPECT_EQ(calendar->selectedDate(), picked);
    EXPECT_EQ(panel->dateLine()->text(), lineOf(picked));

    // Closed on another month and opened again: the cursor's month.
    click(back);
    panel->close();
    pump();
    choose(rightClick(bar()->nowBox()), QStringLiteral("Show Calendar"));
    advance(0.1);
    EXPECT_EQ(calendar->monthShown(), picked.month());
}

TEST_F(RulerBar, ADateOfAnyYearIsTypedIntoTheSearchCursorsBoxAndFieldsThatMakeNoDateAreRefusedAloudAndKept)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* picker = bar()->nowDatePicker();
    const QTime time = ZEVChampsPourDate(search->now())->time();

    // Centuries back and forth, the time of day kept.
    for (const QDate day : {QDate(1600, 3, 15), QDate(1969, 7, 20), QDate(2040, 2, 29), QDate(9999, 12, 31)}) {
        typeIntoBox(picker, 4, day.toString(QStringLiteral("yyyyMMdd")));
        const QDateTime there = *ZEVChampsPourDate(search->now());
        EXPECT_EQ(there.date(), day);
        EXPECT_LT(std::abs(there.time().secsTo(time)), 3) << day.toString().toStdString();
        EXPECT_EQ(picker->text(), day.toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_TRUE(window()->windowTitle().endsWith(day.year() < 2026 ? QStringLiteral("(Past)")
                                                                      : QStringLiteral("(Futur)")));
    }
    EXPECT_EQ(sound.beeps, 0);

    // A year of one digit: Return beeps, the fields stay as typed and nothing moves; Esc drops them.
    const double before = search->now();
    const double clock0 = Clock::shared().now();
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(4, picker->height() / 2));
    pump();
    key(Qt::Key_Home);
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("5"));
    key(Qt::Key_Return);
    advance(1);
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_TRUE(picker->text().startsWith(QStringLiteral("5-"))) << picker->text().toStdString();
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << "nothing moved";
    key(Qt::Key_Escape);
    EXPECT_EQ(picker->text(), QStringLiteral("9999-12-31"));
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01);
}

// A date typed over the whole text of the box (all selected first), or from the start of a field
// that Home or an arrow left the caret at, is taken as typed, as it is once a click chose the field.
TEST_F(RulerBar, ADateOrATimeTypedOverEverythingOrFromTheCaretAtAFieldsStartIsTaken)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    auto clickInto = [&](ZEVRulerDatePicker* picker) {
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(4, picker->height() / 2));
        pump();
        ASSERT_EQ(window()->focusWidget(), picker);
    };
    auto enter = [&](const QString& typed) {
        QTest::keyClicks(window()->focusWidget(), typed);
        key(Qt::Key_Return);
        advance(0.5);
    };

    const QTime time = ZEVChampsPourDate(search->now())->time();
    clickInto(date);
    key(Qt::Key_A, Qt::ControlModifier);
    enter(QStringLiteral("20250301"));
    EXPECT_EQ(date->text().toStdString(), "2025-03-01");
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2025, 3, 1));
    EXPECT_LT(std::abs(ZEVChampsPourDate(search->now())->time().secsTo(time)), 3) << "the time of day kept";
    EXPECT_EQ(sound.beeps, 0);

    clickInto(date);
    key(Qt::Key_A, Qt::ControlModifier);
    enter(QStringLiteral("2024-02-29"));
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2024, 2, 29)) << "with its dashes";
    EXPECT_EQ(sound.beeps, 0);

    // Home puts the caret before the hours; the digits then fill the hours and the minutes.
    clickInto(hour);
    key(Qt::Key_Home);
    enter(QStringLiteral("2350"));
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().hour(), 23);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().minute(), 50);
    EXPECT_TRUE(hour->text().startsWith(QStringLiteral("23:50:"))) << hour->text().toStdString();
    EXPECT_EQ(sound.beeps, 0);

    // The caret moved by an arrow to the start of the minutes: only they change.
    clickInto(hour);
    key(Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right);
    enter(QStringLiteral("05"));
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().hour(), 23);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().minute(), 5);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2024, 2, 29));
    EXPECT_EQ(sound.beeps, 0);

    // Over everything, a day the month lacks is still refused aloud and kept as typed.
    clickInto(date);
    key(Qt::Key_A, Qt::ControlModifier);
    enter(QStringLiteral("20250230"));
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2024, 2, 29)) << "nothing moved";
    key(Qt::Key_Escape);
}

// On most keyboards the colon takes Shift, which the box receives as a key of its own between a
// field's last digit and the colon: the colon still only ends the field the digits filled.
TEST_F(RulerBar, ATimeWhoseColonsAreTypedWithShiftIsTakenAsTyped)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    auto typeAsAKeyboard = [&](const QString& text) {
        typeIntoBox(hour, 2, QString(), false);
        QWidget* w = window()->focusWidget();
        for (const QChar c : text) {
            // With its modifier, a click presses and releases Shift around the colon, as a
            // keyboard does.
            if (c == QLatin1Char(':')) {
                QTest::keyClick(w, Qt::Key_Colon, Qt::ShiftModifier);
            } else {
                QTest::keyClick(w, c.toLatin1());
            }
            // A person's pace: two Shifts a tenth of a second apart would be the double Shift.
            advance(0.1);
        }
        key(Qt::Key_Return);
        advance(0.5);
    };
    for (const auto& [typed, wanted] : {std::pair{QStringLiteral("09:30:15"), QTime(9, 30, 15)},
                                        std::pair{QStringLiteral("7:05:09"), QTime(7, 5, 9)},
                                        std::pair{QStringLiteral("23:59:58"), QTime(23, 59, 58)}}) {
        SCOPED_TRACE(typed.toStdString());
        const int beeps = sound.beeps;
        typeAsAKeyboard(typed);
        const QDateTime there = *ZEVChampsPourDate(search->now());
        EXPECT_LT(std::abs(there.time().secsTo(wanted)), 3) << there.toString().toStdString();
        EXPECT_EQ(sound.beeps, beeps);
    }
}

// Tab walks the fields of the cursor's box as they read. A field the digits filled has already
// handed over to the next one, so the Tab after it only ends it; the day's Tab goes on to the
// time's hour, and Shift+Tab from the hour back to the day; past the last field the keys stay in
// the box rather than reaching the desk.
TEST_F(RulerBar, TabGoesToTheNextFieldOfTheSearchCursorsBoxWithoutSkippingTheOneTheDigitsFilledLast)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    // Through the window, as the desktop's keys come, where the desk's own Tab walk lies in wait.
    auto tab = [&](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window()->windowHandle(), Qt::Key_Tab, modifiers);
        pump();
    };
    auto type = [&](const char* digits) { QTest::keyClicks(window()->focusWidget(), QString::fromLatin1(digits)); };

    // Whole fields (the year, a month of 3, an hour of 14) and fields a digit could still lengthen
    // (a minute of 5).
    typeIntoBox(date, 4, QString(), false);
    type("2025");
    tab();
    type("3");
    tab();
    type("10");
    EXPECT_EQ(date->text(), QStringLiteral("2025-03-10"));
    tab();
    ASSERT_EQ(window()->focusWidget(), hour) << "the day's Tab goes on to the time";
    type("14");
    tab();
    type("5");
    tab();
    type("09");
    EXPECT_EQ(hour->text(), QStringLiteral("14:05:09"));
    tab();
    EXPECT_EQ(window()->focusWidget(), hour) << "past the last field the keys stay in the box";
    key(Qt::Key_Return);
    advance(0.5);
    QDateTime there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(2025, 3, 10));
    EXPECT_LT(std::abs(there.time().secsTo(QTime(14, 5, 9))), 3) << there.toString().toStdString();

    // Back from the hour just typed, which has handed over to the minutes, to the day.
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, hour->mapTo(window(), QPoint(6, 9)));
    pump();
    ASSERT_EQ(window()->focusWidget(), hour);
    type("16");
    tab(Qt::ShiftModifier);
    ASSERT_EQ(window()->focusWidget(), date) << "Shift+Tab from the hour goes back to the day";
    type("12");
    key(Qt::Key_Return);
    advance(0.5);
    there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(2025, 3, 12));
    EXPECT_LT(std::abs(there.time().secsTo(QTime(16, 5, 9))), 3) << there.toString().toStdString();
    EXPECT_EQ(sound.beeps, 0);
}

TEST_F(RulerBar, ADateAndATimeTypedWithTheirSeparatorsAreTakenAsTypedAndDaysAndHoursThatDoNotExistAreRefusedAloud)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();

    // Typed as it reads, dashes and colons included.
    typeIntoBox(date, 4, QStringLiteral("2024-02-03"));
    typeIntoBox(hour, 2, QStringLiteral("12:30:15"));
    const QDateTime there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(2024, 2, 3));
    EXPECT_LT(std::abs(there.time().secsTo(QTime(12, 30, 15))), 3) << there.toString().toStdString();
    EXPECT_EQ(sound.beeps, 0);

    // Nothing moves but with the clock while the fields are refused.
    const double before = search->now();
    const double clock0 = Clock::shared().now();
    auto unmoved = [&](const char* what) {
        EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << what;
    };

    // A day its month does not have: Return refuses it aloud and the fields stay as typed, the
    // 31st of April as the 29th of February of a common year; leaving them drops them, aloud.
    typeIntoBox(date, 4, QStringLiteral("20230431"));
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_EQ(date->text(), QStringLiteral("2023-04-31"));
    unmoved("31 April");
    key(Qt::Key_Escape);
    typeIntoBox(date, 4, QStringLiteral("20230229"));
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_EQ(date->text(), QStringLiteral("2023-02-29"));
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, hour->mapTo(window(), QPoint(6, 9)));
    pump();
    ASSERT_EQ(window()->focusWidget(), hour);
    EXPECT_EQ(sound.beeps, 3);
    EXPECT_EQ(date->text(), QStringLiteral("2024-02-03")) << "the box shows the cursor";
    unmoved("29 February 2023 left");

    // A 24th hour is kept as typed and refused at Return; a letter, a date in another order: the
    // key refused is heard.
    key(Qt::Key_Home);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(hour, QStringLiteral("24"));
    EXPECT_EQ(sound.beeps, 3);
    EXPECT_TRUE(hour->text().startsWith(QStringLiteral("24:"))) << hour->text().toStdString();
    key(Qt::Key_Return);
    EXPECT_EQ(sound.beeps, 4);
    unmoved("a 24th hour");
    QTest::keyClicks(hour, QStringLiteral("x"));
    EXPECT_EQ(sound.beeps, 5);
    key(Qt::Key_Escape);
    typeIntoBox(date, 4, QStringLiteral("03/"));
    EXPECT_EQ(sound.beeps, 7) << "the slash, then Return on a year of two digits";
    key(Qt::Key_Escape);
    unmoved("nothing entered");
    EXPECT_EQ(date->text(), QStringLiteral("2024-02-03"));
}

// The arrows step the field under the caret from the date the fields make: from fields that make
// none they would step from some other date and take the cursor there.
TEST_F(RulerBar, TheArrowsRefuseAloudToStepFromFieldsThatMakeNoDateAndStepFromTheTypedOnes)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    typeIntoBox(date, 4, QStringLiteral("20150615"));
    ASSERT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2015, 6, 15));
    const double before = search->now();
    const double clock0 = Clock::shared().now();

    // The 31st of April, refused at Return, then stepped up and down from its day: refused each
    // time, the fields kept as typed, the cursor where it was.
    typeIntoBox(date, 4, QStringLiteral("20230431"));
    ASSERT_EQ(sound.beeps, 1);
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp}) {
        key(k);
        advance(0.5);
    }
    EXPECT_EQ(sound.beeps, 4);
    EXPECT_EQ(date->text(), QStringLiteral("2023-04-31"));
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << "nothing moved";

    // Mended to the 30th, the step goes from there.
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("30"));
    key(Qt::Key_Down);
    advance(0.5);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2023, 4, 29));
    EXPECT_EQ(date->text(), QStringLiteral("2023-04-29"));
    EXPECT_EQ(sound.beeps, 4);
}

// An hour or a minute the clock has not, typed into the time box: kept as typed and refused at
// Return, as a day its month lacks is; Qt would drop the digit and apply what is left.
TEST_F(RulerBar, AnHourOrMinuteTheClockHasNotIsKeptAsTypedAndRefusedAtReturn)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    typeIntoBox(hour, 2, QStringLiteral("10:20:30"));
    ASSERT_EQ(sound.beeps, 0);
    const double before = search->now();
    const double clock0 = Clock::shared().now();

    typeIntoBox(hour, 2, QStringLiteral("25:61:00"), false);
    EXPECT_EQ(hour->text(), QStringLiteral("25:61:00"));
    EXPECT_EQ(sound.beeps, 0) << "the digits are kept, not refused one by one";
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(sound.beeps, 1) << "Return refuses the time";
    EXPECT_EQ(hour->text(), QStringLiteral("25:61:00"));
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << "nothing moved";
    key(Qt::Key_Escape);
    advance(0.5);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().hour(), 10);
}

// February has no day that a 3 begins: Qt would close the day at the 3 and drop the next digit, so
// that Return took the cursor to the 3rd. The 30th and the 31st are kept as typed and refused.
TEST_F(RulerBar, TheThirtiethAndThirtyFirstOfFebruaryAreKeptAsTypedAndRefusedAtReturn)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    typeIntoBox(date, 4, QStringLiteral("20150615"));
    ASSERT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2015, 6, 15));
    const double before = search->now();
    const double clock0 = Clock::shared().now();

    typeIntoBox(date, 4, QStringLiteral("20230230"));
    EXPECT_EQ(date->text(), QStringLiteral("2023-02-30"));
    EXPECT_EQ(sound.beeps, 1) << "Return refuses the day, once";
    key(Qt::Key_Escape);
    typeIntoBox(date, 4, QStringLiteral("20240231"));
    EXPECT_EQ(date->text(), QStringLiteral("2024-02-31"));
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << "nothing moved";
    key(Qt::Key_Escape);
    EXPECT_EQ(date->text(), QStringLiteral("2015-06-15"));

    // A day that exists after a 3 of another month is untouched.
    typeIntoBox(date, 4, QStringLiteral("20230331"));
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2023, 3, 31));
    EXPECT_EQ(sound.beeps, 2);
}

// The day typed first and the month or the year after it: Qt would bring the day to the last one
// of the month typed, so that the 29th of February of a common year took the cursor to the 28th.
// The day stays as typed and Return refuses the date; a year that has that day makes it a date.
TEST_F(RulerBar, ADayTypedBeforeAMonthOrYearThatLacksItIsKeptAsTypedAndRefusedAtReturn)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    typeIntoBox(date, 4, QStringLiteral("20230315"));
    ASSERT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2023, 3, 15));
    const double before = search->now();
    const double clock0 = Clock::shared().now();
    // The caret put at the start of a field by the keys, with nothing selected: the next digit
    // goes over that field.
    auto toField = [&](int position) {
        key(Qt::Key_Home);
        for (int i = 0; i < position; ++i)
            key(Qt::Key_Right);
    };

    // The 29th, then February of 2023.
    typeIntoBox(date, 0, QString(), false);
    toField(8);
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("29"));
    toField(5);
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("02"));
    EXPECT_EQ(date->text(), QStringLiteral("2023-02-29"));
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(sound.beeps, 1) << "Return refuses the day";
    EXPECT_EQ(date->text(), QStringLiteral("2023-02-29"));
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << "nothing moved";

    // The year typed over it: 2024 has the day, Return takes the cursor there.
    toField(0);
    EXPECT_EQ(date->text(), QStringLiteral("2023-02-29")) << "the caret moved to the year";
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("2024"));
    EXPECT_EQ(date->text(), QStringLiteral("2024-02-29"));
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2024, 2, 29));
    EXPECT_EQ(sound.beeps, 1);

    // A common year typed over the 29th of February typed again.
    typeIntoBox(date, 0, QString(), false);
    toField(8);
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("29"));
    toField(0);
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("2025"));
    EXPECT_EQ(date->text(), QStringLiteral("2025-02-29"));
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2024, 2, 29)) << "nothing moved";

    // A whole date typed over the fields refused: the month complete, the day comes next.
    typeIntoBox(date, 10, QStringLiteral("20250228"));
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2025, 2, 28));
    EXPECT_EQ(sound.beeps, 2);
    typeIntoBox(date, 0, QString(), false);
    toField(8);
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("31"));
    toField(0);
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("20240229"));
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2024, 2, 29));
    EXPECT_EQ(sound.beeps, 2);

    // A day not typed in this edit (the cursor's 31st) still follows the month typed.
    typeIntoBox(date, 4, QStringLiteral("20240131"));
    toField(5);
    QTest::keyClicks(window()->focusWidget(), QStringLiteral("04"));
    EXPECT_EQ(date->text(), QStringLiteral("2024-04-30"));
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2024, 4, 30));
    EXPECT_EQ(sound.beeps, 2);
}

// Refused fields are mended where they stand: Qt reads them whenever the caret goes to another
// field, and would make the 31st of April the 30th, or put the last time back over a 25th hour,
// without a word; Return then took the cursor there.
TEST_F(RulerBar, FieldsRefusedAtReturnStayAsTypedWhileTheCaretGoesToAnotherFieldToMendThem)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    typeIntoBox(date, 4, QStringLiteral("20150615"));
    typeIntoBox(hour, 2, QStringLiteral("10:20:30"));
    // A click in the middle of the text's character `index`, through the window.
    auto clickCharacter = [&](ZEVRulerDatePicker* box, int index) {
        QLineEdit* line = box->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        const QFontMetrics m = line->fontMetrics();
        const QString t = line->text();
        const int x = line->x() + 2 + m.horizontalAdvance(t.left(index)) + m.horizontalAdvance(t.at(index)) / 2;
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {},
                          box->mapTo(window(), QPoint(x, box->height() / 2)));
        pump();
    };

    // The 31st of April refused; Home, the arrows and a click on the month keep it.
    typeIntoBox(date, 4, QStringLiteral("20230431"));
    ASSERT_EQ(sound.beeps, 1);
    for (Qt::Key k : {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left})
        key(k);
    EXPECT_EQ(date->text(), QStringLiteral("2023-04-31"));
    clickCharacter(date, 6);
    ASSERT_EQ(window()->focusWidget(), date);
    EXPECT_EQ(date->text(), QStringLiteral("2023-04-31"));
    // May has the day: typed over the month the click chose, Return takes the cursor there.
    QTest::keyClicks(date, QStringLiteral("05"));
    EXPECT_EQ(date->text(), QStringLiteral("2023-05-31"));
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2023, 5, 31));
    EXPECT_EQ(sound.beeps, 1);

    // The day emptied, then left by Tab for the time: dropped aloud, and the box shows the
    // cursor's date at once.
    typeIntoBox(date, 0, QString(), false);
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Tab);
    EXPECT_EQ(window()->focusWidget(), hour);
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_EQ(date->text(), QStringLiteral("2023-05-31"));

    // A 25th hour and a 61st minute, not entered: the caret sent home and a click on the seconds
    // keep them, and Return refuses them still.
    const double there = search->now();
    const double clock1 = Clock::shared().now();
    typeIntoBox(hour, 2, QStringLiteral("25:61:00"), false);
    key(Qt::Key_Home);
    clickCharacter(hour, 7);
    EXPECT_EQ(hour->text(), QStringLiteral("25:61:00"));
    key(Qt::Key_Return);
    EXPECT_EQ(sound.beeps, 3);
    EXPECT_EQ(hour->text(), QStringLiteral("25:61:00"));
    EXPECT_NEAR(search->now() - there, Clock::shared().now() - clock1, 0.01) << "nothing moved";
    key(Qt::Key_Escape);
    EXPECT_EQ(QTime::fromString(hour->text(), QStringLiteral("HH:mm:ss")).hour(), 10);
}

// The arrows and the Page keys step the whole moment by the field's unit, carrying into the larger
// fields: Qt stopped the field at its end, so that ten days up from the 25th took the cursor to the
// 31st and an arrow on the 31st did nothing. The box of the time alone carries a step past
// midnight into the day as well: it refused it, where the date box took the same step.
TEST_F(RulerBar, TheArrowsAndPageKeysStepTheWholeMomentPastTheEndOfAField)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    auto toField = [&](int position) {
        key(Qt::Key_Home);
        for (int i = 0; i < position; ++i)
            key(Qt::Key_Right);
    };
    auto step = [&](Qt::Key k) {
        key(k);
        advance(0.5);
        return *ZEVChampsPourDate(search->now());
    };

    typeIntoBox(date, 4, QStringLiteral("20230325"));
    toField(8);
    EXPECT_EQ(step(Qt::Key_PageUp).date(), QDate(2023, 4, 4));
    EXPECT_EQ(date->text(), QStringLiteral("2023-04-04"));
    typeIntoBox(date, 4, QStringLiteral("20231231"));
    toField(8);
    EXPECT_EQ(step(Qt::Key_Up).date(), QDate(2024, 1, 1));
    EXPECT_EQ(step(Qt::Key_Down).date(), QDate(2023, 12, 31));
    toField(5);
    EXPECT_EQ(step(Qt::Key_Up).date(), QDate(2024, 1, 31)) << "December's month up";
    EXPECT_EQ(sound.beeps, 0);

    // The minutes of 18:55 paged up go on to the next hour; the hour of 23:30 up would leave the day.
    typeIntoBox(hour, 2, QStringLiteral("18:55:00"));
    toField(3);
    QDateTime there = step(Qt::Key_PageUp);
    EXPECT_EQ(there.date(), QDate(2024, 1, 31));
    EXPECT_LT(std::abs(there.time().secsTo(QTime(19, 5))), 3) << there.toString().toStdString();
    typeIntoBox(hour, 2, QStringLiteral("23:30:00"));
    toField(0);
    there = step(Qt::Key_Up);
    EXPECT_EQ(there.date(), QDate(2024, 2, 1)) << "the hour of 23:30 up goes on to the next day";
    EXPECT_LT(std::abs(there.time().secsTo(QTime(0, 30))), 3) << there.toString().toStdString();
    EXPECT_EQ(date->text(), QStringLiteral("2024-02-01"));
    EXPECT_EQ(hour->text().left(5), QStringLiteral("00:30"));
    // Back down past that midnight, and the seconds of a day's last minute paged up into the next.
    there = step(Qt::Key_Down);
    EXPECT_EQ(there.date(), QDate(2024, 1, 31));
    EXPECT_LT(std::abs(there.time().secsTo(QTime(23, 30))), 3) << there.toString().toStdString();
    typeIntoBox(hour, 2, QStringLiteral("23:59:55"));
    toField(6);
    there = step(Qt::Key_PageUp);
    EXPECT_EQ(there.date(), QDate(2024, 2, 1));
    EXPECT_LT(std::abs(there.time().secsTo(QTime(0, 0, 5))), 3) << there.toString().toStdString();
    // The minutes paged down from just after midnight go back into the day before.
    typeIntoBox(hour, 2, QStringLiteral("00:04:00"));
    toField(3);
    there = step(Qt::Key_PageDown);
    EXPECT_EQ(there.date(), QDate(2024, 1, 31));
    EXPECT_LT(std::abs(there.time().secsTo(QTime(23, 54))), 3) << there.toString().toStdString();
    EXPECT_EQ(date->text(), QStringLiteral("2024-01-31"));
    EXPECT_EQ(sound.beeps, 0);
}

TEST_F(RulerBar, ADateTypedSlowlyKeepsTheTimeOfDayTheBoxShowsWhenItIsEntered)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(4, date->height() / 2));
    pump();
    ASSERT_EQ(window()->focusWidget(), date);
    key(Qt::Key_Home);
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    // A person's pace: the cursor runs with the clock meanwhile, and its hour box with it.
    for (QChar c : QStringLiteral("20190704")) {
        QTest::keyClicks(date, QString(c));
        advance(5);
    }
    const QString hourShown = bar()->nowHourPicker()->text();
    EXPECT_EQ(hourShown, ZEVChampsPourDate(search->now())->time().toString(QStringLiteral("HH:mm:ss")));
    key(Qt::Key_Return);
    const QDateTime there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(2019, 7, 4));
    EXPECT_LE(std::abs(there.time().secsTo(QTime::fromString(hourShown, QStringLiteral("HH:mm:ss")))), 1)
        << there.time().toString().toStdString() << " for " << hourShown.toStdString();
}

// A date or a time copied from elsewhere: pasted over the box's field it fills the box, as typing
// it would, and Return takes the cursor there; a text the box cannot read is refused aloud.
TEST_F(RulerBar, ADateOrATimePastedIntoTheSearchCursorsBoxIsTakenWholeAndOneItCannotReadIsRefusedAloud)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    auto pasteInto = [&](ZEVRulerDatePicker* picker, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(4, picker->height() / 2));
        pump();
        ASSERT_EQ(window()->focusWidget(), picker) << "the picker takes the keyboard";
        key(Qt::Key_V, Qt::ControlModifier);
    };

    // Over the year the whole date comes in, with blanks copied around it; Return enters it.
    const QTime time = ZEVChampsPourDate(search->now())->time();
    pasteInto(date, QStringLiteral(" 2019-05-06\n"));
    EXPECT_EQ(date->text(), QStringLiteral("2019-05-06"));
    key(Qt::Key_Return);
    QDateTime there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(2019, 5, 6));
    EXPECT_LT(std::abs(there.time().secsTo(time)), 3);
    // A time with or without its seconds, by Shift+Insert as well.
    QGuiApplication::clipboard()->setText(QStringLiteral("14:05"));
    QTest::mouseClick(hour, Qt::LeftButton, {}, QPoint(4, hour->height() / 2));
    pump();
    key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(hour->text(), QStringLiteral("14:05:00"));
    key(Qt::Key_Return);
    there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(2019, 5, 6));
    EXPECT_LT(std::abs(there.time().secsTo(QTime(14, 5))), 3) << there.toString().toStdString();
    EXPECT_EQ(sound.beeps, 0);

    // Nothing the box cannot read comes in, and each refusal is heard: a day February lacks, a
    // year before those the box holds, words, a time in the date's box.
    const double before = search->now();
    const double clock0 = Clock::shared().now();
    int beeps = 0;
    for (const QString& text : {QStringLiteral("2019-02-29"), QStringLiteral("0050-01-01"),
                                QStringLiteral("next tuesday"), QStringLiteral("10:11:12")}) {
        pasteInto(date, text);
        EXPECT_EQ(sound.beeps, ++beeps) << text.toStdString();
        EXPECT_EQ(date->text(), QStringLiteral("2019-05-06")) << text.toStdString();
        key(Qt::Key_Return);
    }
    EXPECT_EQ(sound.beeps, beeps) << "Return has nothing to enter";
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << "nothing moved";
}

// The History and Spaces menus show other places while the pointer is over their items, and put
// the desk back where it stood when they opened once they close without a choice: a date typed and
// not entered is where it stood, not the moment the box showed before it.
TEST_F(RulerBar, ADateTypedAndNotEnteredIsWhereTheHistoryAndSpacesMenusPutTheSearchCursorBack)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* date = bar()->nowDatePicker();
    // Places for the History menu to list.
    typeIntoBox(date, 4, QStringLiteral("20150615"));
    typeIntoBox(date, 4, QStringLiteral("20170101"));
    ASSERT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(2017, 1, 1));

    struct Case {
        int menu;
        QDate typed;
        bool overAnItem;
    };
    for (const Case& c : {Case{KELMainMenu::kMenuHistory, QDate(2011, 3, 4), false},
                          Case{KELMainMenu::kMenuHistory, QDate(2012, 4, 5), true},
                          Case{KELMainMenu::kMenuSpaces, QDate(2013, 5, 6), false},
                          Case{KELMainMenu::kMenuSpaces, QDate(2014, 6, 7), true}}) {
        const std::string what = c.typed.toString(Qt::ISODate).toStdString();
        typeIntoBox(date, 4, c.typed.toString(QStringLiteral("yyyyMMdd")), false);
        QMenu* m = openMenu(c.menu);
        ASSERT_NE(m, nullptr) << what;
        if (c.overAnItem) {
            QAction* item = nullptr;
            for (QAction* a : m->actions())
                if (!item && (a->property("userGotoHistory").toBool() || a->property("ZEVSpacesMenuAction").isValid()))
                    item = a;
            ASSERT_NE(item, nullptr) << what << ": a place listed";
            QTest::mouseMove(m, m->actionGeometry(item).center());
            advance(3);
        }
        QTest::keyClick(m, Qt::Key_Escape);
        pumpUntil([m] { return !m->isVisible(); });
        // The desk glides back.
        advance(3);
        EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), c.typed) << what;
        EXPECT_EQ(date->text(), c.typed.toString(Qt::ISODate)) << what;
        EXPECT_EQ(space()->actifCurseur(), search) << what;
    }
    EXPECT_EQ(sound.beeps, 0);
}

TEST_F(RulerBar, ADateTypedAndNotEnteredIsEnteredForTheSearchCursorWhenTheNowOrRulerButtonIsPressed)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    const QTime time = ZEVChampsPourDate(search->now())->time();
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("2018-03-01"), false);
    click(bar()->nowButton());
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur());
    QDateTime there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(2018, 3, 1)) << "the Search cursor went to the day typed";
    EXPECT_LT(std::abs(there.time().secsTo(time)), 3);

    click(bar()->searchButton());
    ASSERT_EQ(space()->actifCurseur(), search);
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("2018-03-01"));
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("07:45:00"), false);
    click(bar()->rulerButton());
    there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(2018, 3, 1));
    EXPECT_EQ(there.time().toString(QStringLiteral("HH:mm")), QStringLiteral("07:45"));
    EXPECT_EQ(sound.beeps, 0);
}

TEST_F(RulerBar, ADateTypedAndNotEnteredIsEnteredBeforeAPresetOrTheWheelActsAndOneThatMakesNoDateIsRefusedOnceAndKept)
{
    // Preset 3 held until it saves the Now cursor's context.
    startWithTheBar();
    ZEVRulerPresetButton* preset = bar()->presetButtons()[2];
    QTest::mousePress(preset, Qt::LeftButton, {}, preset->rect().center());
    advance(1.4);
    QTest::mouseRelease(preset, Qt::LeftButton, {}, preset->rect().center());
    pump();
    click(bar()->searchButton());
    KELICurseur* search = space()->searchCurseur();
    ASSERT_EQ(space()->actifCurseur(), search);
    const QTime time = ZEVChampsPourDate(search->now())->time();
    auto searchDay = [&] { return ZEVChampsPourDate(search->now())->date(); };

    // The preset called by a quick click brings the Now cursor forward, the Search cursor left on
    // the day typed.
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("2018-03-01"), false);
    QTest::mousePress(preset, Qt::LeftButton, {}, preset->rect().center());
    advance(0.15);
    QTest::mouseRelease(preset, Qt::LeftButton, {}, preset->rect().center());
    advance(2);
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur());
    EXPECT_EQ(searchDay(), QDate(2018, 3, 1));
    EXPECT_LT(std::abs(ZEVChampsPourDate(search->now())->time().secsTo(time)), 3);

    // The wheel over the strip moves the visible range once the day typed is entered.
    click(bar()->searchButton());
    ASSERT_EQ(space()->actifCurseur(), search);
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("2016-07-04"), false);
    const double in = space()->tlContexte()->nowIn();
    wheelOverTheStrip();
    EXPECT_EQ(searchDay(), QDate(2016, 7, 4));
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("2016-07-04"));
    EXPECT_GT(std::abs(space()->tlContexte()->nowIn() - in), 3600.0) << "the range went with the cursor";
    EXPECT_EQ(sound.beeps, 0);

    // A whole date is entered as a menu opens, where an item reading the cursor finds it.
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("2015-05-05"), false);
    QMenu* menu = openMenu(KELMainMenu::kMenuTime);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(searchDay(), QDate(2015, 5, 5));
    menu->close();
    pump();

    // The 31st of April: said once, left as typed for the user to mend; the wheel still acts.
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("20230431"), false);
    const double before = space()->tlContexte()->nowIn();
    wheelOverTheStrip();
    wheelOverTheStrip();
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("2023-04-31"));
    EXPECT_NE(space()->tlContexte()->nowIn(), before) << "the wheel moved the range";
    EXPECT_EQ(searchDay(), QDate(2015, 5, 5));
    // A menu opened over the window and closed leaves the fields as typed.
    menu = openMenu(KELMainMenu::kMenuTime);
    ASSERT_NE(menu, nullptr);
    menu->close();
    pump();
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("2023-04-31"));
    EXPECT_EQ(sound.beeps, 1);
    key(Qt::Key_Escape);
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("2015-05-05"));
}

TEST_F(RulerBar, TheBoxShowsTheFirstMomentForAYearBeforeItAndADateTypedOverItIsTaken)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    // Carried 28 million years back, where no gesture goes but a store of an older program may
    // hold it.
    ZEVRulerViewer* r = ruler();
    ASSERT_TRUE(r->userInitieDeplacementCurseur());
    search->decalerCurseur(-28e6 * 365.2425 * 86400);
    r->userTermineDeplacementCurseur();
    advance(1);
    const QDateTime far = *ZEVChampsPourDate(search->now());
    ASSERT_LT(far.date().year(), -27990000);
    // A year the box can show and a user can type: the nearest moment of reach.
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("0100-01-01"));
    EXPECT_EQ(bar()->nowHourPicker()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(bar()->fromDatePicker()->text(), QStringLiteral("0100-01-01 00:00"));

    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("20180301"));
    const QDateTime there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(2018, 3, 1));
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("2018-03-01"));
    EXPECT_EQ(sound.beeps, 0);

    // Over the first day shown for a year before it, that very day.
    r->userInitieDeplacementCurseur();
    search->decalerCurseur(-28e6 * 365.2425 * 86400);
    r->userTermineDeplacementCurseur();
    advance(1);
    ASSERT_LT(ZEVChampsPourDate(search->now())->date().year(), -27990000);
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("01000101"));
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(100, 1, 1));
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("0100-01-01"));
    EXPECT_EQ(sound.beeps, 0);

    // And a date pasted over it.
    r->userInitieDeplacementCurseur();
    search->decalerCurseur(-28e6 * 365.2425 * 86400);
    r->userTermineDeplacementCurseur();
    advance(1);
    ASSERT_LT(ZEVChampsPourDate(search->now())->date().year(), -27990000);
    QGuiApplication::clipboard()->setText(QStringLiteral("1492-10-12"));
    QTest::mouseClick(bar()->nowDatePicker(), Qt::LeftButton, {}, QPoint(4, bar()->nowDatePicker()->height() / 2));
    pump();
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_Return);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(1492, 10, 12));
    EXPECT_EQ(sound.beeps, 0);

    // A time typed goes with the day the date box shows.
    r->userInitieDeplacementCurseur();
    search->decalerCurseur(-28e6 * 365.2425 * 86400);
    r->userTermineDeplacementCurseur();
    advance(1);
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("120000"));
    ASSERT_TRUE(ZEVChampsPourDate(search->now()));
    EXPECT_EQ(ZEVChampsPourDate(search->now())->date(), QDate(100, 1, 1));
    EXPECT_EQ(bar()->nowHourPicker()->text().left(5), QStringLiteral("12:00"));
    EXPECT_EQ(sound.beeps, 0);
}

TEST_F(RulerBar, ADateTypedAndNotEnteredIsWhereTheSearchCursorStandsAfterAQuit)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    const QTime time = ZEVChampsPourDate(search->now())->time();
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("19870615"), false);
    ASSERT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("1987-06-15"));

    // Ctrl+Q straight away; the next start finds the Search cursor on the day typed.
    quit();
    search = startSearching();
    ASSERT_NE(search, nullptr);
    const QDateTime there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), QDate(1987, 6, 15));
    EXPECT_LT(std::abs(there.time().secsTo(time)), 3);
    EXPECT_EQ(bar()->nowDatePicker()->text(), QStringLiteral("1987-06-15"));
}

TEST_F(RulerBar, ATimeTypedAndNotEnteredGivesWayToAMoveMadeElsewhereAndTheBoxesShowWhereTheCursorWent)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    // Preset 3 held until it saves the Search cursor's moment.
    ZEVRulerPresetButton* preset = bar()->presetButtons()[2];
    QTest::mousePress(preset, Qt::LeftButton, {}, preset->rect().center());
    advance(1.4);
    QTest::mouseRelease(preset, Qt::LeftButton, {}, preset->rect().center());
    pump();
    const QDate saved = ZEVChampsPourDate(search->now())->date();
    typeIntoBox(bar()->nowDatePicker(), 4, saved.addDays(-2).toString(QStringLiteral("yyyyMMdd")));
    ASSERT_EQ(ZEVChampsPourDate(search->now())->date(), saved.addDays(-2));

    // An hour typed, not entered; then the preset called by a quick click.
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, hour->mapTo(window(), QPoint(6, 9)));
    pump();
    ASSERT_EQ(window()->focusWidget(), hour);
    const QString typedHour = ZEVChampsPourDate(search->now())->time().hour() == 5 ? QStringLiteral("06")
                                                                                   : QStringLiteral("05");
    QTest::keyClicks(hour, typedHour);
    ASSERT_TRUE(hour->text().startsWith(typedHour));
    QTest::mousePress(preset, Qt::LeftButton, {}, preset->rect().center());
    advance(0.15);
    QTest::mouseRelease(preset, Qt::LeftButton, {}, preset->rect().center());
    advance(2);
    const QDateTime there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), saved) << "the preset took the cursor back";
    EXPECT_EQ(bar()->nowDatePicker()->text(), there.date().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(hour->text(), there.time().toString(QStringLiteral("HH:mm:ss"))) << "the box shows the cursor";

    // Return has nothing left to take the cursor anywhere.
    const double before = search->now();
    const double clock0 = Clock::shared().now();
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01);
}

// The bar in a zone whose clocks go back an hour on 27 October 2024, at 03:00 summer time.
class RulerBarInParis : public RulerBar {
protected:
    void SetUp() override
    {
        if (!tallomer::test::ScopedTimeZone::installed("Europe/Paris"))
            GTEST_SKIP() << "Europe/Paris is not installed (package tzdata)";
        zone = std::make_unique<tallomer::test::ScopedTimeZone>("Europe/Paris");
        RulerBar::SetUp();
    }
    void TearDown() override
    {
        if (zone)
            RulerBar::TearDown();
    }
    std::unique_ptr<tallomer::test::ScopedTimeZone> zone;
};

TEST_F(RulerBarInParis, ATimeTypedOrSteppedInTheRepeatedHourStaysOnTheSideOfTheChangeTheCursorIsOn)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    auto utc = [](const char* iso) {
        return dateFromUnix(double(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch()));
    };
    // The cursor runs with the clock between the keys: within a second of where it was put.
    auto expectAt = [&](const char* iso, const char* what) {
        EXPECT_NEAR(search->now(), utc(iso), 1.5)
            << what << ": " << ZEVChampsPourDate(search->now())->toString().toStdString();
    };
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("20241027"));
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("030000"));
    expectAt("2024-10-27T02:00:00Z", "03:00 winter time");

    // An hour down from 03:00 is 02:00 winter time, an hour back, not two.
    // A click on the hour as the window hands it on.
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {},
                      bar()->nowHourPicker()->mapTo(window(), QPoint(6, bar()->nowHourPicker()->height() / 2)));
    pump();
    key(Qt::Key_Down);
    expectAt("2024-10-27T01:00:00Z", "stepped down an hour");
    // A time typed there stays in the second pass of the hour.
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("023015"));
    expectAt("2024-10-27T01:30:15Z", "typed in the second 02:00");
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().toString(QStringLiteral("HH:mm")), QStringLiteral("02:30"));
    EXPECT_TRUE(window()->windowTitle().endsWith(QStringLiteral("(Past)")));

    // From before the change, the same time is its first pass.
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("013000"));
    expectAt("2024-10-26T23:30:00Z", "01:30 summer time");
    typeIntoBox(bar()->nowHourPicker(), 2, QStringLiteral("023000"));
    expectAt("2024-10-27T00:30:00Z", "typed in the first 02:00");
}

TEST_F(RulerBarInParis, ATimeTheClocksSkipIsRefusedAloudAndKeptAsTyped)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    // Summer time begins on 31 March 2024: the clocks go from 02:00 to 03:00.
    typeIntoBox(bar()->nowDatePicker(), 4, QStringLiteral("20240331"));
    typeIntoBox(hour, 2, QStringLiteral("013000"));
    ASSERT_EQ(ZEVChampsPourDate(search->now())->time().toString(QStringLiteral("HH:mm")), QStringLiteral("01:30"));
    ASSERT_EQ(sound.beeps, 0);
    const double before = search->now();
    const double clock0 = Clock::shared().now();

    typeIntoBox(hour, 2, QStringLiteral("023000"));
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_EQ(hour->text(), QStringLiteral("02:30:00")) << "kept as typed";
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << "nothing moved";
    // Leaving it drops it, aloud.
    click(bar()->nowDatePicker());
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_EQ(hour->text(), ZEVChampsPourDate(search->now())->time().toString(QStringLiteral("HH:mm:ss")));
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01);

    // An hour later on the clock is a time of that day.
    typeIntoBox(hour, 2, QStringLiteral("033000"));
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().toString(QStringLiteral("HH:mm")), QStringLiteral("03:30"));
}

// In the narrowest window the entity buttons show their images alone: each kind must be told from
// the others by what is drawn, Contacts from Channels too, whose names begin alike.
TEST_F(RulerBar, TheNarrowEntityButtonsDrawADifferentSignForEachKind)
{
    startWithTheBar();
    window()->resize(300, window()->height());
    pump();
    ASSERT_EQ(dynamic_cast<ZEVContextViewStandIn*>(bar()->contextView())->siNarrow(), true);
    std::vector<std::pair<QString, QImage>> drawn;
    for (QWidget* b : bar()->contextView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (b->objectName().startsWith(QLatin1String("Entity")) && b->isVisible())
            drawn.emplace_back(b->objectName(), b->grab().toImage().convertToFormat(QImage::Format_RGB32));
    ASSERT_EQ(drawn.size(), 4u);
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t k = i + 1; k < drawn.size(); ++k) {
            const QImage& a = drawn[i].second;
            const QImage& b = drawn[k].second;
            ASSERT_EQ(a.size(), b.size());
            int differ = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    differ += qGray(a.pixel(x, y)) / 32 != qGray(b.pixel(x, y)) / 32;
            EXPECT_GT(differ, 40) << drawn[i].first.toStdString() << " looks like " << drawn[k].first.toStdString();
        }
}

TEST_F(RulerBar, ANarrowerWindowGivesUpTheBoxesThenTheButtonsTitlesAndAWiderOneBringsThemBack)
{
    startWithTheBar();
    auto widthTo = [this](int w) {
        window()->resize(w, window()->height());
        pump();
    };
    auto x = [this](QWidget* w) { return w->geometry().x(); };
    // Wide enough for the entity row's titled buttons as well.
    widthTo(1600);
    EXPECT_EQ(bar()->width(), window()->spaceView()->width());
    EXPECT_FALSE(bar()->fromBox()->isHidden());
    EXPECT_FALSE(bar()->toBox()->isHidden());
    EXPECT_EQ(x(bar()->nowBox()), 370);
    EXPECT_FALSE(bar()->rulerButton()->isHidden());
    EXPECT_EQ(bar()->nowButton()->width(), 70);

    widthTo(1100);
    EXPECT_TRUE(bar()->fromBox()->isHidden());
    EXPECT_TRUE(bar()->toBox()->isHidden());
    EXPECT_EQ(x(bar()->nowBox()), 209);
    EXPECT_EQ(bar()->presetButtons()[0]->mapTo(bar(), QPoint(0, 0)).x(), 371);
    EXPECT_FALSE(bar()->rulerButton()->isHidden());

    // The narrowest window: the buttons' images only, no Ruler button.
    widthTo(300);
    EXPECT_EQ(window()->spaceView()->width(), 432);
    EXPECT_TRUE(bar()->rulerButton()->isHidden());
    EXPECT_EQ(bar()->nowButton()->width(), 30);
    EXPECT_EQ(x(bar()->nowBox()), 60);
    // The four entity buttons at the right end leave the period box no room.
    EXPECT_TRUE(bar()->nowBox()->isHidden());
    EXPECT_EQ(dynamic_cast<ZEVContextViewStandIn*>(bar()->contextView())->siNarrow(), true);

    // Wide again: the buttons at once, the boxes with the next refresh of the dates.
    widthTo(1600);
    EXPECT_FALSE(bar()->rulerButton()->isHidden());
    EXPECT_EQ(bar()->nowButton()->width(), 70);
    EXPECT_EQ(x(bar()->nowBox()), 370);
    advance(0.5);
    EXPECT_FALSE(bar()->fromBox()->isHidden());
    EXPECT_FALSE(bar()->toBox()->isHidden());
}

TEST_F(RulerBar, ATimeTypedIntoTheSearchCursorsBoxSurvivesTheRefreshesReturnAppliesItAndEscRevertsIt)
{
    // The hour typed below must lie hours before the clock whatever the hour the suite runs at: here
    // the day has reached 15:00.
    clock.set(dateFromUnix(double(QDateTime(QDate::currentDate(), QTime(15, 0)).toSecsSinceEpoch())));
    startWithTheBar();
    KELICurseur* search = space()->searchCurseur();
    click(bar()->searchButton());
    ASSERT_EQ(space()->actifCurseur(), search);
    ZEVRulerDatePicker* picker = bar()->nowHourPicker();
    const QDate day = ZEVChampsPourDate(search->now())->date();
    // The cursor's moment as the box shows it; the cursor runs with the clock.
    auto shown = [&] { return ZEVChampsPourDate(search->now())->time().toString(QStringLiteral("HH:mm:ss")); };
    // A click on the hour as the window hands it on, then the digits at a person's pace: the
    // box's refreshes run between the keys.
    auto clickTheHour = [&] {
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, picker->mapTo(window(), QPoint(6, 9)));
        pump();
        ASSERT_EQ(window()->focusWidget(), picker) << "the picker takes the keyboard";
    };
    auto typeSlowly = [&](const QString& digits) {
        for (QChar c : digits) {
            QTest::keyClicks(window()->focusWidget(), QString(c));
            advance(3 * ZEVRulerViewbar::kDisplayPeriod);
        }
    };
    const double start = search->now();
    const double clockAtStart = Clock::shared().now();
    clickTheHour();
    typeSlowly(QStringLiteral("0930"));
    const QString typed = picker->text();
    EXPECT_TRUE(typed.startsWith(QStringLiteral("09:30"))) << typed.toStdString();
    EXPECT_NEAR(search->now() - start, Clock::shared().now() - clockAtStart, 0.01) << "nothing moves before Return";
    key(Qt::Key_Return);
    const QDateTime there = *ZEVChampsPourDate(search->now());
    EXPECT_EQ(there.date(), day);
    EXPECT_EQ(there.time(), QTime::fromString(typed, QStringLiteral("HH:mm:ss")));
    advance(1);
    EXPECT_EQ(picker->text(), shown()) << "the box shows the cursor";
    EXPECT_EQ(space()->actifCurseur(), search);
    EXPECT_EQ(sound.beeps, 0);

    // Esc puts the cursor's time back in the box, over a time typed half-way, and moves nothing.
    const double before = search->now();
    const double clock0 = Clock::shared().now();
    clickTheHour();
    typeSlowly(QStringLiteral("07"));
    EXPECT_TRUE(picker->text().startsWith(QStringLiteral("07"))) << picker->text().toStdString();
    key(Qt::Key_Escape);
    EXPECT_EQ(picker->text(), shown());
    advance(1);
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << "only the clock ran";
    EXPECT_EQ(picker->text(), shown());

    // Done typing, the box follows the cursor again, though it keeps the keyboard.
    ASSERT_EQ(window()->focusWidget(), picker);
    QMenu* menu = rightClick(bar()->nowBox());
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Go to Now, Range Kept"));
    advance(3);
    EXPECT_GT(search->now() - before, 3600) << "the cursor went to now";
    EXPECT_EQ(picker->text(), shown());

    // A time typed half-way for the Search cursor is dropped when the Now cursor is pressed.
    const double left = search->now();
    const double clock1 = Clock::shared().now();
    clickTheHour();
    typeSlowly(QStringLiteral("0"));
    click(bar()->nowButton());
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur());
    advance(1);
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur()) << "the typing did not take the Search cursor back";
    EXPECT_NEAR(search->now() - left, Clock::shared().now() - clock1, 0.01);
}

// Every control of the bar where it stands, with whether it shows.
struct BarLayout {
    std::vector<std::pair<QString, QRect>> controls;
    // The name field stands one point further right when the cursor buttons take their titles back
    // than when the boxes leave, as the bar always had it: that point aside, equal.
    bool operator==(const BarLayout& other) const
    {
        if (controls.size() != other.controls.size())
            return false;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const auto& [name, r] = controls[i];
            const QRect& o = other.controls[i].second;
            const bool oneOff = name == QLatin1String("Name") && std::abs(r.x() - o.x()) <= 1 &&
                                r.translated(o.x() - r.x(), 0) == o;
            if (name != other.controls[i].first || (r != o && !oneOff))
                return false;
        }
        return true;
    }
};

std::ostream& operator<<(std::ostream& out, const BarLayout& l)
{
    for (const auto& [name, r] : l.controls)
        out << "\n  " << name.toStdString() << " " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out;
}

BarLayout layoutOf(ZEVRulerViewbar* bar)
{
    BarLayout l;
    auto add = [&](const QString& name, QWidget* w) {
        l.controls.emplace_back(name, w->isVisibleTo(bar) ? QRect(w->mapTo(bar, QPoint(0, 0)), w->size()) : QRect());
    };
    add("Now", bar->nowButton());
    add("Search", bar->searchButton());
    add("Ruler", bar->rulerButton());
    add("From", bar->fromBox());
    add("Period", bar->nowBox());
    add("Until", bar->toBox());
    for (std::size_t i = 0; i < bar->presetButtons().size(); ++i)
        add(QStringLiteral("Preset%1").arg(i + 1), bar->presetButtons()[i]);
    add("Name", bar->presetTextField());
    add("Entities", bar->contextView());
    for (QWidget* b : bar->contextView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        add(b->objectName(), b);
    return l;
}

// The controls that show on the bar, side by side: none covers another (the entity row's own
// buttons lie inside it).
void expectNoOverlap(ZEVRulerViewbar* bar, const BarLayout& l)
{
    std::vector<std::pair<QString, QRect>> shown;
    for (const auto& [name, r] : l.controls)
        if (!r.isNull() && !(name.startsWith(QLatin1String("Entity")) && name.endsWith(QLatin1String("Button"))))
            shown.emplace_back(name, r);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i].second.left() >= -1 && shown[i].second.right() < bar->width())
            << shown[i].first.toStdString() << " outside the bar";
        // Neighbours' frames touch by a few points at most, as the bar's fixed frames have them.
        for (std::size_t k = i + 1; k < shown.size(); ++k)
            EXPECT_LE(shown[i].second.intersected(shown[k].second).width(), 3)
                << shown[i].first.toStdString() << " covers " << shown[k].first.toStdString();
    }
}

TEST_F(RulerBar, AfterAnyResizeTheBarIsLaidOutAsAFreshStartAtThatWidthAndTheCalendarGoesWithIt)
{
    startWithTheBar();
    auto widthTo = [this](int w) {
        // The window keeps its content 8 : 5: a width asks for its height too.
        const QSize around = window()->size() - window()->spaceView()->size();
        window()->resize(QSize(w, int(std::lround(w / 1.6))) + around);
        pump();
        ASSERT_EQ(bar()->width(), w);
        // The From and Until boxes come back with the next refresh of the dates.
        advance(ZEVRulerViewbar::kDisplayPeriod);
        ASSERT_EQ(bar()->width(), w) << "the window keeps the size asked";
        ASSERT_EQ(bar()->contextView()->geometry().right(), w - 1) << "the entity row against the right end";
    };
    widthTo(1260);
    const BarLayout fresh = layoutOf(bar());
    for (ZEVRulerPresetButton* p : bar()->presetButtons())
        EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(bar()->presetTextField()->isVisible());
    expectNoOverlap(bar(), fresh);
    // What the user sees right of the cursor buttons and boxes: the presets, the name, the row.
    const int right = bar()->presetButtons()[0]->mapTo(bar(), QPoint(0, 0)).x() - 2;
    auto rightPart = [&] { return bar()->grab(QRect(right, 0, bar()->width() - right, bar()->height())).toImage(); };
    const QImage freshPixels = rightPart();

    widthTo(760);
    expectNoOverlap(bar(), layoutOf(bar()));
    widthTo(1260);
    EXPECT_EQ(layoutOf(bar()), fresh);
    EXPECT_TRUE(rightPart() == freshPixels) << "the presets, the name and the entity row look as at the start";

    // Any way to a width lays the bar out as the straight way does.
    const std::vector<int> widths = {1600, 1180, 1000, 880, 640, 470};
    std::vector<BarLayout> straight;
    for (int w : widths) {
        widthTo(1260);
        widthTo(w);
        straight.push_back(layoutOf(bar()));
        expectNoOverlap(bar(), straight.back());
    }
    for (std::size_t i = 0; i < widths.size(); ++i)
        for (int via : {widths[(i + 2) % widths.size()], widths[(i + 4) % widths.size()], 440, 1800}) {
            widthTo(via);
            widthTo(widths[i]);
            EXPECT_EQ(layoutOf(bar()), straight[i]) << widths[i] << " by way of " << via;
        }
    widthTo(1260);
    EXPECT_EQ(layoutOf(bar()), fresh);

    // The calendar under the cursor's box stays under it as the bar lays itself out and the
    // window moves, and goes when the bar slides away.
    QMenu* menu = rightClick(bar()->nowBox());
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Show Calendar"));
    advance(0.1);
    ZEVRulerPickerPanel* panel = bar()->rulerPickerPanel();
    ASSERT_TRUE(panel->isVisible());
    auto underTheBox = [&] { return bar()->nowBox()->mapToGlobal(QPoint(0, bar()->nowBox()->height() + 4)); };
    EXPECT_EQ(panel->pos(), underTheBox());
    widthTo(1100);
    EXPECT_EQ(bar()->nowBox()->mapTo(bar(), QPoint(0, 0)).x(), 209);
    EXPECT_EQ(panel->pos(), underTheBox());
    window()->move(window()->pos() + QPoint(40, 30));
    pump();
    EXPECT_EQ(panel->pos(), underTheBox());
    values->setValue("ZEVShowZevMenu", false);
    advance(1);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(panel->isVisible()) << "the calendar went with the bar";
    EXPECT_FALSE(bar()->siShowRulerPickerPanel());
    EXPECT_FALSE(bar()->siDisplayTimer()) << "no date refresh runs for a bar nobody sees";
}

TEST_F(RulerBar, WithTheTimelineKeptClosedForSearchingTheSearchButtonLeavesItClosed)
{
    // The user's choices, kept from an earlier run.
    defaults = std::make_unique<UserDefaults>(home + "/.config/Tallomer/Tallomer.conf");
    values = std::make_unique<UserDefaultsController>(*defaults);
    values->setValue("ZEVShowRuler", false);
    values->setValue("ZEVHideRulerWhenSearch", true);
    startWithTheBar();
    EXPECT_FALSE(strip()->isVisible());
    click(bar()->searchButton());
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur());
    EXPECT_TRUE(bar()->stateOfSearchButton());
    EXPECT_FALSE(strip()->isVisible()) << "the timeline stays closed";
    // The Now button opens it whatever the user keeps for searching.
    click(bar()->nowButton());
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur());
    EXPECT_TRUE(strip()->isVisible());
    // Without the choice the Search button opens it too, once the user closed it again.
    values->setValue("ZEVHideRulerWhenSearch", false);
    values->setValue("ZEVShowRuler", true);
    advance(1);
    values->setValue("ZEVShowRuler", false);
    advance(1);
    ASSERT_FALSE(strip()->isVisible());
    click(bar()->searchButton());
    EXPECT_TRUE(strip()->isVisible());
}

// A zone whose daylight-saving change moves the clocks by half an hour.
class RulerBarOnLordHowe : public RulerBar {
protected:
    void SetUp() override
    {
        if (!tallomer::test::ScopedTimeZone::installed("Australia/Lord_Howe"))
            GTEST_SKIP() << "Australia/Lord_Howe is not installed (package tzdata)";
        zone = std::make_unique<tallomer::test::ScopedTimeZone>("Australia/Lord_Howe");
        RulerBar::SetUp();
    }
    void TearDown() override
    {
        if (zone)
            RulerBar::TearDown();
    }
    std::unique_ptr<tallomer::test::ScopedTimeZone> zone;
};

// This Hour at 02:45 on the day the clocks go from 02:00 to 02:30 frames the hour the cursor's
// time lies in, as the strip marks it: from the change, 02:30, to 03:00; an hour away from the
// change it is a whole hour, as everywhere.
TEST_F(RulerBarOnLordHowe, ThisHourOnTheHalfHourChangeDayFramesTheHourHoldingTheCursor)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    auto utc = [](const char* iso) {
        return dateFromUnix(double(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch()));
    };
    auto thisHourAt = [&](const char* date, const char* time) {
        typeIntoBox(bar()->nowDatePicker(), 4, QString::fromLatin1(date));
        typeIntoBox(bar()->nowHourPicker(), 2, QString::fromLatin1(time));
        QMenu* menu = rightClick(bar()->nowBox());
        ASSERT_NE(menu, nullptr);
        choose(menu, QStringLiteral("This Hour"));
        advance(2); // the cursor runs on with the clock meanwhile
    };
    thisHourAt("20241006", "024500");
    EXPECT_NEAR(search->nowIn(), utc("2024-10-05T15:30:00Z"), 2.5)
        << "starts at " << ZEVChampsPourDate(search->nowIn())->toString().toStdString();
    EXPECT_NEAR(search->now(), utc("2024-10-05T16:00:00Z"), 2.5)
        << "ends at " << ZEVChampsPourDate(search->now())->toString().toStdString();

    thisHourAt("20241006", "041500");
    EXPECT_NEAR(search->nowIn(), utc("2024-10-05T17:00:00Z"), 2.5);
    EXPECT_NEAR(search->now(), utc("2024-10-05T18:00:00Z"), 2.5);
    EXPECT_EQ(sound.beeps, 0);
}

} // namespace
} // namespace e2e
