/*
 * Checks where a new window is put beside an existing one. frameBeside is pure rectangle
 * arithmetic, tested against a 1920 x 1200 screen with a 30-pixel top panel. It prefers the
 * anchor's right with tops level, then its left, then below or above, and each row's result must
 * lie wholly inside the available area. placeBeside is checked on real widgets, where the widget's
 * minimum size must be honoured before it is placed.
 */
#include "widgets/ZEVWindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tallomer;

namespace {

// A screen of 1920 x 1200 with a panel of 30 along its top.
const QRect kAvailable(0, 30, 1920, 1170);

TEST(WindowPlacement, ANewWindowGoesBesideItsWindowWholeInsideTheAvailableArea)
{
    // Each row holds the anchor's rectangle, the new frame's size and the rectangle it must be
    // given.
    const struct {
        const char* name;
        QRect anchor;
        QSize frame;
        QRect placed;
    } rows[] = {
        {"room on the right: there, top edges level", {100, 200, 1000, 700}, {420, 400}, {1100, 200, 420, 400}},
        {"no room on the right: on the left", {600, 200, 1300, 700}, {420, 400}, {180, 200, 420, 400}},
        {"room on neither side: in the lower right corner, over it, against the screen's edge", {30, 30, 1851, 1170}, {420, 400}, {1500, 800, 420, 400}},
        {"room nowhere, more on the left: over its lower left corner, against the screen's edge", {300, 30, 1600, 1170}, {420, 400}, {0, 800, 420, 400}},
        {"as wide as the screen, room below: under it, left edges level", {0, 30, 1920, 600}, {420, 400}, {0, 630, 420, 400}},
        {"as wide as the screen, room above only: over its top", {0, 600, 1920, 600}, {420, 400}, {0, 200, 420, 400}},
        {"beside, but taller than the room below its top: lifted", {100, 900, 1000, 300}, {420, 400}, {1100, 800, 420, 400}},
        {"the anchor reaching off the screen: still inside", {-200, -50, 1000, 700}, {420, 400}, {800, 30, 420, 400}},
        {"larger than the area: cut to it", {100, 200, 1000, 700}, {2500, 1500}, {0, 30, 1920, 1170}},
    };
    // Worked case, the second row: the anchor ends at 600 + 1300 = 1900, leaving 20 pixels on the
    // right, too few for 420, so x = 600 - 420 = 180. In the seventh row, y = 900 would end at
    // 1300, past the area's bottom at 1200, so it is lifted to 800.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QRect placed = placement::frameBeside(r.anchor, r.frame, kAvailable);
        EXPECT_EQ(placed, r.placed);
        EXPECT_TRUE(kAvailable.contains(placed));
    }
}

TEST(WindowPlacement, AWindowIsGrownToWhatItsContentsAskBeforeItIsPlaced)
{
    QWidget anchor;
    anchor.setGeometry(100, 100, 300, 200);
    anchor.show();
    QWidget w;
    w.setMinimumSize(250, 120);
    w.resize(10, 10);
    // The 10 x 10 size asked is smaller than the 250 x 120 minimum, which must win. The result
    // must also stay on the anchor's screen and clear of the anchor.
    placement::placeBeside(&w, &anchor);
    EXPECT_GE(w.width(), 250);
    EXPECT_GE(w.height(), 120);
    EXPECT_TRUE(anchor.screen()->availableGeometry().contains(w.frameGeometry()));
    EXPECT_FALSE(w.frameGeometry().intersects(anchor.frameGeometry()));
}

} // namespace
