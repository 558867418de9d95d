// The program left open and untouched for hours, as on a laptop that is never shut: a minimised or
// closed window costs no redraws or reloads, and rest across a year's end writes nothing and piles
// nothing up.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/LinkBrowserFixture.h"

#include "app/menu/KELMainMenu.h"
#include "browser/KELVueDeBase.h"
#include "platform/CalendarDate.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"

#include <QApplication>
#include <QLineEdit>

namespace e2e {
namespace {

// Counts the paints of the widgets of one window while it is installed.
class LongRestPaints final : public QObject {
public:
    explicit LongRestPaints(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~LongRestPaints() override { qApp->removeEventFilter(this); }
    int count() const { return count_; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_)
            ++count_;
        return false;
    }

private:
    QWidget* window_;
    int count_ = 0;
};

class LongRest : public E2E {
protected:
    // The strip narrowed to two minutes around the present, where it redraws 25 times a second.
    void narrowTheStrip()
    {
        ASSERT_TRUE(ruler()->userInitieDeplacementCurseur());
        const double span = ruler()->tlineSpan();
        ruler()->userPlaceRulerOffsetIn((span - 120) / 2, -(span - 120) / 2);
        ruler()->userTermineDeplacementCurseur();
        advance(1);
        ASSERT_NEAR(ruler()->tlineSpan(), 120, 1);
    }
    std::string clockTime() const
    {
        return ZEVChampsPourDate(clock.now())->time().toString(QStringLiteral("HH:mm:ss")).toStdString();
    }
    std::string nowBoxes() const
    {
        return (bar()->nowDatePicker()->text() + " " + bar()->nowHourPicker()->text()).toStdString();
    }
    int storedLinks() const { return std::stoi(sql(database(), "SELECT COUNT(*) FROM ZEVLETS").at(0, 0)); }
};

// Minimised from the View menu and left so: the window paints nothing and the strip's redraws and
// the bar's date refreshes stop; back on screen it shows the present at once and they run again.
TEST_F(LongRest, AMinimisedWindowRedrawsNothingAndComesBackShowingThePresent)
{
    startWithTheBar();
    narrowTheStrip();
    {
        LongRestPaints shown(window());
        advance(1);
        ASSERT_GT(shown.count(), 0) << "the strip of a shown window never redrew";
    }

    chooseMenuItemTitled(KELMainMenu::kMenuView, QStringLiteral("Minimize"));
    ASSERT_TRUE(window()->isMinimized());
    advance(1);
    {
        LongRestPaints minimised(window());
        advance(10);
        EXPECT_EQ(minimised.count(), 0) << "a minimised window kept painting";
    }
    EXPECT_FALSE(graph->scheduler().isPending(ruler(), "_recharger")) << "the strip's redraws run for no one";
    EXPECT_FALSE(bar()->siDisplayTimer()) << "the bar's dates run for no one";
    const ZEVTlineType* strip = ruler()->tlineType();
    EXPECT_GT(strip->relativeCoordinateForDate(clock.now()), 0.55) << "the strip moved for no one";

    window()->showNormal();
    pump();
    EXPECT_NEAR(strip->relativeCoordinateForDate(clock.now()), 0.5, 0.02) << "the strip came back where it was left";
    EXPECT_EQ(bar()->nowHourPicker()->text().toStdString(), clockTime());
    EXPECT_TRUE(graph->scheduler().isPending(ruler(), "_recharger"));
    EXPECT_TRUE(bar()->siDisplayTimer());
    const std::string before = clockTime();
    advance(2);
    EXPECT_NE(bar()->nowHourPicker()->text().toStdString(), before) << "the Now box stopped";
    EXPECT_EQ(bar()->nowHourPicker()->text().toStdString(), clockTime());
}

// Closed from the View menu (the program runs on, as the Space lives on): the strip's redraws and
// the bar's date refreshes stop; shown again, the window shows the present at once.
TEST_F(LongRest, AClosedWindowRedrawsNothingAndComesBackShowingThePresent)
{
    startWithTheBar();
    narrowTheStrip();
    chooseMenuItemTitled(KELMainMenu::kMenuView, QStringLiteral("Close Window"));
    ASSERT_FALSE(window()->isVisible());
    advance(10);
    EXPECT_FALSE(graph->scheduler().isPending(ruler(), "_recharger")) << "the strip's redraws run for no one";
    EXPECT_FALSE(bar()->siDisplayTimer()) << "the bar's dates run for no one";

    reopenWindowIfClosed();
    EXPECT_NEAR(ruler()->tlineType()->relativeCoordinateForDate(clock.now()), 0.5, 0.02);
    EXPECT_EQ(bar()->nowHourPicker()->text().toStdString(), clockTime());
    EXPECT_TRUE(graph->scheduler().isPending(ruler(), "_recharger"));
    EXPECT_TRUE(bar()->siDisplayTimer());
}

// Twelve hours of rest from a New Year's Eve afternoon: the Now boxes and the strip follow the clock
// into the new year, nothing is written to the store and no delayed work piles up.
TEST_F(LongRest, RestAcrossTheYearsEndWritesNothingAndPilesNothingUp)
{
    clock.set(CalendarDate::fromFields(2026, 12, 31, 18, 0, 0)->date());
    startWithTheBar();
    addHomeFiles({"evening.txt"});
    advance(60);
    const int links = storedLinks();
    const std::size_t pending = graph->scheduler().pendingCount();

    advance(12 * kHeure);
    EXPECT_EQ(nowBoxes(), "2027-01-01 " + clockTime());
    EXPECT_NEAR(ruler()->tlineType()->relativeCoordinateForDate(clock.now()), 0.5, 0.01)
        << "the strip stayed in the old year";
    EXPECT_EQ(storedLinks(), links) << "rest wrote to the store";
    EXPECT_LE(graph->scheduler().pendingCount(), pending) << "delayed work piled up at rest";
}

class LongRestBrowser : public LinkBrowserE2E {};

// A browser window minimised and left so: its column stops reloading (every 2 s or faster on
// screen) while a word is typed into another window; back on screen it reloads at once, lists the
// word, and its reloads run again.
TEST_F(LongRestBrowser, AMinimisedBrowserWindowReloadsNothingAndComesBackShowingWhatChanged)
{
    start({QStringLiteral("--link-browser"), QStringLiteral("3"), QStringLiteral("--link-browser"),
           QStringLiteral("3")});
    ASSERT_EQ(windows().size(), 2u);
    KELVueController* resting = windows()[0];
    auto* words = dynamic_cast<KELVueDeBaseMot*>(resting->premiereVue());
    auto* typing = dynamic_cast<KELVueDeBaseMot*>(windows()[1]->premiereVue());
    ASSERT_TRUE(words && typing);
    ASSERT_NE(resting->selection(), windows()[1]->selection()) << "a shared selection reloads both windows";
    int reloads = 0;
    QObject::connect(words->tableView()->model(), &QAbstractItemModel::modelReset, resting, [&] { ++reloads; });
    advance(5);
    ASSERT_GT(reloads, 0) << "a shown window never reloaded";

    resting->showMinimized();
    ASSERT_TRUE(resting->isMinimized());
    // The reload pending as it went still comes due, and finds no one.
    advance(3);
    reloads = 0;
    QTest::keyClicks(typing->champ(), QStringLiteral("tulipe"));
    QTest::keyClick(typing->champ(), Qt::Key_Return);
    pump();
    const KELId tulipe = std::stoull(sql(database(), "SELECT ZEVLET_ID FROM WORD WHERE WORD = 'tulipe'").at(0, 0));
    ASSERT_GE(rowOf(typing, tulipe), 0);
    advance(120);
    EXPECT_EQ(reloads, 0) << "a minimised window kept reloading";
    EXPECT_FALSE(graph->scheduler().isPending(words, "_recharger")) << "reloads are scheduled for no one";
    EXPECT_EQ(rowOf(words, tulipe), -1);

    resting->showNormal();
    EXPECT_TRUE(pumpUntil([&] { return rowOf(words, tulipe) >= 0; })) << "the word typed meanwhile is not listed";
    EXPECT_TRUE(graph->scheduler().isPending(words, "_recharger"));
    reloads = 0;
    advance(5);
    EXPECT_GE(reloads, 2) << "the reloads did not start again";
}

} // namespace
} // namespace e2e
