// The arrows of the time bar's From and Until boxes, clicked as a user does while the Now cursor is
// shown: the strip follows the context while it has a share of it, and never shrinks to a sliver
// nor is thrown off the Now cursor when the context is stepped down to nothing and out again.

#include "tests/e2e/E2EFixture.h"

#include "engine/KELICurseur.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"

#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <ostream>

namespace e2e {
namespace {

constexpr double kYear = 365.25 * 86400;

class RulerSteps : public E2E {
protected:
    void arrow(ZEVRulerDatePicker* p, bool up) { clickBoxArrow(p, up); }
    // The visible range no narrower than a minute, no wider than the ruler ever makes it, with the
    // Now cursor on it.
    void expectStripOnTheNowCursor(const char* step)
    {
        KELIContexte* tl = space()->tlContexte();
        const double t = space()->nowCurseur()->now();
        EXPECT_GE(tl->nowOut() - tl->nowIn(), ZEVRulerViewer::kSpanMin - 1e-6) << step;
        EXPECT_LE(tl->nowOut() - tl->nowIn(), ZEVRulerViewer::kSpanMax) << step;
        EXPECT_LE(tl->nowIn(), t) << step << ": the strip begins "
                                  << (ZEVChampsPourDate(tl->nowIn()) ? ZEVChampsPourDate(tl->nowIn())->toString().toStdString()
                                                                      : std::string("beyond the calendar"));
        EXPECT_GE(tl->nowOut(), t) << step;
    }
};

TEST_F(RulerSteps, TheStripKeepsToTheNowCursorWhateverItsContextIsSteppedThroughWithTheArrows)
{
    startWithTheBar();
    KELICurseur* now = space()->nowCurseur();
    KELIContexte* tl = space()->tlContexte();
    ASSERT_EQ(space()->actifCurseur(), now);
    ASSERT_FALSE(bar()->stateOfRulerButton());
    ZEVRulerDatePicker* from = bar()->fromDatePicker();
    ZEVRulerDatePicker* until = bar()->toDatePicker();
    ASSERT_TRUE(from->isVisible());
    ASSERT_TRUE(until->isVisible());

    // A context with room on both sides: the strip keeps its share of it.
    const double share = (now->nowOut() - now->nowIn()) / (tl->nowOut() - tl->nowIn());
    arrow(until, false);
    EXPECT_NEAR(now->nowOut(), now->now(), 1) << "the future side stepped down to nothing";
    EXPECT_NEAR((now->nowOut() - now->nowIn()) / (tl->nowOut() - tl->nowIn()), share, 0.01);
    expectStripOnTheNowCursor("Until down");

    // Its past side too: the context is empty, and the strip does not shrink with it.
    arrow(from, true);
    EXPECT_NEAR(now->nowIn(), now->now(), 1) << "the past side stepped down to nothing";
    expectStripOnTheNowCursor("From up");
    const double emptied = tl->nowOut() - tl->nowIn();
    EXPECT_GT(emptied, 3600) << "the strip shrank with the context";

    // Out again a year at a time, and the future side back: the context grows, and the strip
    // stays on the Now cursor instead of going thousands of years back or a year ahead.
    for (int i = 1; i <= 3; ++i) {
        const double before = now->nowIn();
        arrow(from, false);
        EXPECT_NEAR(before - now->nowIn(), kYear, 2 * 86400) << "From down " << i << " moves the context";
        expectStripOnTheNowCursor("From down");
    }
    for (int i = 1; i <= 2; ++i) {
        const double before = now->nowOut();
        arrow(until, true);
        EXPECT_NEAR(now->nowOut() - before, kYear, 2 * 86400) << "Until up " << i << " moves the context";
        expectStripOnTheNowCursor("Until up");
    }
    EXPECT_TRUE(ruler()->siAccepteDeplacement());
}

} // namespace
} // namespace e2e
