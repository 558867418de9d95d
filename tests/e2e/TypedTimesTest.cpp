// A time typed into the Search cursor's box and left by a click on the desk, by the window losing
// the keyboard to another, by the window closed from its menu or by the quit: a whole time is
// taken, an hour the clock has not is refused aloud and the cursor stays; never kept unseen.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerViewbar.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QGraphicsView>
#include <QTest>

namespace e2e {
namespace {

class TypedTimes : public E2EWithSound<RecordingSound> {
protected:
    // The Search cursor made active by its button with the bar shown, at 15:00 of today so that
    // the hours typed below lie before the clock.
    KELICurseur* startSearching()
    {
        clock.set(dateFromUnix(double(QDateTime(QDate::currentDate(), QTime(15, 0)).toSecsSinceEpoch())));
        startWithTheBar();
        QTest::mouseClick(bar()->searchButton(), Qt::LeftButton);
        pump();
        return space()->actifCurseur() == space()->searchCurseur() ? space()->searchCurseur() : nullptr;
    }
    // A click on the hour as the window hands it on, then the characters typed.
    void typeIntoTheHour(const QString& text)
    {
        ZEVRulerDatePicker* picker = bar()->nowHourPicker();
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, picker->mapTo(window(), QPoint(6, 9)));
        pump();
        ASSERT_EQ(window()->focusWidget(), picker) << "the picker takes the keyboard";
        QTest::keyClicks(window()->focusWidget(), text);
        pump();
    }
    QString shownTime(KELICurseur* c) const
    {
        return ZEVChampsPourDate(c->now())->time().toString(QStringLiteral("HH:mm:ss"));
    }
    // A click on the desk away from every Object, as the window hands it on.
    void clickTheDesk()
    {
        QWidget* desk = canvas();
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {},
                          desk->mapTo(window(), QPoint(desk->width() / 2, desk->height() / 3)));
        pump();
    }
};

TEST_F(TypedTimes, AWholeTimeTypedIsTakenWhenTheUserClicksTheDeskAndAnHourTheClockHasNotIsRefusedAloud)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    typeIntoTheHour(QStringLiteral("0930"));
    // The press on the desk makes the Now cursor the active one; the Search cursor stays where typed.
    clickTheDesk();
    advance(1);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().toString("HH:mm"), QStringLiteral("09:30"));
    EXPECT_EQ(sound.beeps, 0);
    EXPECT_EQ(bar()->nowHourPicker()->text(), shownTime(space()->actifCurseur())) << "the box shows the cursor";

    QTest::mouseClick(bar()->searchButton(), Qt::LeftButton);
    pump();
    ASSERT_EQ(space()->actifCurseur(), search);
    const double before = search->now();
    const double clock0 = Clock::shared().now();
    // A 25th hour: kept as typed while the box has the keyboard, dropped aloud when it leaves.
    typeIntoTheHour(QStringLiteral("25"));
    clickTheDesk();
    advance(1);
    EXPECT_EQ(sound.beeps, 1) << "refused aloud";
    EXPECT_NEAR(search->now() - before, Clock::shared().now() - clock0, 0.01) << "the Search cursor moved";
    EXPECT_EQ(bar()->nowHourPicker()->text(), shownTime(space()->actifCurseur())) << "the box shows the cursor";
}

TEST_F(TypedTimes, AWholeTimeTypedIsTakenWhenAnotherWindowTakesTheKeyboardAndStaysWhenItComesBack)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    typeIntoTheHour(QStringLiteral("0815"));
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    pump();
    advance(1);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().toString("HH:mm"), QStringLiteral("08:15"));
    EXPECT_EQ(bar()->nowHourPicker()->text(), shownTime(search));
    other.close();
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    pump();
    advance(1);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().toString("HH:mm"), QStringLiteral("08:15"));
    EXPECT_EQ(bar()->nowHourPicker()->text(), shownTime(search));
    EXPECT_EQ(sound.beeps, 0);
}

// The window closed with the View menu's Close Window, chosen with the mouse while a whole time is
// typed and not entered: the Search cursor goes to it all the same, and the window opened again
// shows it.
TEST_F(TypedTimes, AWholeTimeTypedIsTakenWhenTheWindowClosesOverIt)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    typeIntoTheHour(QStringLiteral("1120"));
    chooseMenuItemTitled(KELMainMenu::kMenuView, QStringLiteral("Close Window"));
    advance(1);
    ASSERT_FALSE(window()->isVisible()) << "Close Window left the window open";
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().toString("HH:mm"), QStringLiteral("11:20"))
        << "the time typed was dropped with the window";
    EXPECT_EQ(sound.beeps, 0);
    reopenWindowIfClosed();
    advance(1);
    EXPECT_EQ(ZEVChampsPourDate(search->now())->time().toString("HH:mm"), QStringLiteral("11:20"));
    EXPECT_EQ(bar()->nowHourPicker()->text(), shownTime(space()->actifCurseur()));
}

// Ctrl+Q pressed while a whole time typed into the Search cursor's box waits there, not entered:
// the quit takes it before it saves the cursors, so the next start shows the Search cursor at it.
TEST_F(TypedTimes, AWholeTimeTypedIsTakenByTheQuitAndShownAtTheNextStart)
{
    KELICurseur* search = startSearching();
    ASSERT_NE(search, nullptr);
    typeIntoTheHour(QStringLiteral("0715"));
    ASSERT_EQ(window()->focusWidget(), bar()->nowHourPicker()) << "the time still waits in its box";
    ASSERT_NE(ZEVChampsPourDate(search->now())->time().toString("HH:mm"), QStringLiteral("07:15"));
    quit();
    EXPECT_EQ(sound.beeps, 0);
    start();
    ASSERT_NE(space(), nullptr);
    EXPECT_EQ(ZEVChampsPourDate(space()->searchCurseur()->now())->time().toString("HH:mm").toStdString(), "07:15")
        << "the time typed was dropped by the quit";
}

} // namespace
} // namespace e2e
