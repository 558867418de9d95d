// A panel sliding in or out over a desk of Objects copies the desk beneath it from one drawing kept
// for the slide, and every frame shows, to the pixel, what a full paint of the canvas draws: also
// when an Object beneath moves or is selected during the slide, when the font changes, when a
// Search step shows another desk, and when the panel comes again at another size.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/CanvasPixels.h"
#include "tests/e2e/ObjectsInRows.h"

#include "app/menu/KELMainMenu.h"
#include "desk/model/ZEVDeskClass.h"
#include "engine/KELICurseur.h"
#include "inspectors/base/ZEVInspectView.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceParts.h"
#include "space/ZEVSpaceView.h"
#include "space/ZEVSpaceWindow.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <functional>

namespace e2e {
namespace {

class PanelOverDesk : public ObjectsInRowsE2E {
protected:
    static constexpr double kFrame = 1.0 / 60;
    static constexpr long kCloseAll = 50;

    void closePanels() { chooseMenuItem(KELMainMenu::kMenuInspectors, kCloseAll); }
    ZEVDeskCanvas* deskCanvas() const { return window()->spaceView()->deskCanvas(); }
    ZEVInspectView* shownPanel() const
    {
        for (auto* panel : canvas()->findChildren<ZEVInspectView*>(Qt::FindDirectChildrenOnly))
            if (panel->isVisible())
                return panel;
        return nullptr;
    }
    // The canvas less what lies over it in the window (the header views), the panel included.
    QRegion openPart() const
    {
        QRegion open(canvas()->rect());
        for (QWidget* w : window()->spaceView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w != deskCanvas())
                open -= QRegion(QRect(canvas()->mapFrom(window()->spaceView(), w->pos()), w->size()));
        return open;
    }
    // How many pixels of it the window shows otherwise than a full paint draws them.
    long unlikeAFullPaint() const { return shownUnlikeAFullPaint(window(), deskCanvas(), openPart()); }
    // Runs the slide under way frame by frame until the panel stands still a while, `during(n)`
    // before the n-th frame; each frame is checked against a full paint. The frames that found the
    // desk's drawing kept are counted in `kept`.
    void checkEachFrame(const std::function<void(int)>& during, int* kept = nullptr)
    {
        QRect last;
        int still = 0;
        for (int n = 0; n < 120 && still < 6; ++n) {
            if (during)
                during(n);
            advance(kFrame);
            ZEVInspectView* panel = shownPanel();
            const QRect now = panel ? panel->geometry() : QRect();
            still = now == last ? still + 1 : 0;
            last = now;
            if (kept)
                *kept += deskCanvas()->keepsBeneath();
            ASSERT_EQ(unlikeAFullPaint(), 0) << "at frame " << n;
        }
        EXPECT_EQ(still, 6) << "the panel came to rest";
    }
};

TEST_F(PanelOverDesk, EachFrameOfAPanelSlidingInAndOutShowsTheDeskBeneathAsAFullPaintDraws)
{
    ASSERT_EQ(rowsOfObjects(QStringLiteral("under"), 60, 150, 170).size(), std::size_t(kColumns * kRows));
    key(Qt::Key_A, Qt::ControlModifier);
    advance(1.0);
    chooseMenuItem(KELMainMenu::kMenuInspectors, kIcons);
    int kept = 0;
    checkEachFrame({}, &kept);
    EXPECT_GT(kept, 20) << "the slide copied the desk from one drawing";
    EXPECT_FALSE(deskCanvas()->keepsBeneath()) << "the drawing is let go with the slide";
    ASSERT_NE(shownPanel(), nullptr);
    closePanels();
    kept = 0;
    checkEachFrame({}, &kept);
    EXPECT_GT(kept, 20);
    EXPECT_FALSE(deskCanvas()->keepsBeneath());
}

TEST_F(PanelOverDesk, ObjectsMovedOrSelectedBeneathASlidingPanelShowAtTheNextFrame)
{
    const std::vector<ZEVItemView*> views = rowsOfObjects(QStringLiteral("under"), 60, 150, 170);
    ASSERT_EQ(views.size(), std::size_t(kColumns * kRows));
    chooseMenuItem(KELMainMenu::kMenuInspectors, kIcons);
    // The top row lies where the panel comes: an Object of it moves, another is selected, a third
    // moves back, each between two frames.
    ZEVDeskClass* desk = nowDesk()->deskClass();
    auto move = [&](ZEVItemView* v, double dx) {
        const ZEVIconPosition old = v->iconPosition();
        ZEVIconPosition to = old;
        to.x += dx;
        desk->updatePosition(to, old, v->item());
    };
    ZEVItemView* first = views[(kRows - 1) * kColumns + 1];
    ZEVItemView* second = views[(kRows - 1) * kColumns + 2];
    checkEachFrame([&](int n) {
        if (n == 4)
            move(first, 40);
        if (n == 12)
            space()->selections().selectIconForItemSet({second->item()}, nullptr);
        if (n == 20)
            move(first, -40);
    });
    EXPECT_EQ(space()->selections().selectedIconItems().size(), std::size_t(1));
}

TEST_F(PanelOverDesk, AFontChangeOrASearchStepDuringTheSlideShowAtTheNextFrame)
{
    ASSERT_EQ(rowsOfObjects(QStringLiteral("under"), 60, 150, 170).size(), std::size_t(kColumns * kRows));
    const double placed = space()->nowCurseur()->now();
    chooseMenuItem(KELMainMenu::kMenuInspectors, kIcons);
    checkEachFrame([&](int n) {
        if (n == 5) {
            QFont larger = QApplication::font();
            larger.setPointSizeF(larger.pointSizeF() + 3);
            QApplication::setFont(larger);
        }
    });
    // Out again while the Search cursor goes back before the Objects came: another desk shows.
    closePanels();
    checkEachFrame([&](int n) {
        if (n == 6) {
            ZEVRulerViewerServices* ruler = space()->rulerViewer();
            KELICurseur* search = space()->searchCurseur();
            ASSERT_TRUE(ruler->userChangeActifCurseur(search));
            ASSERT_TRUE(ruler->userInitieDeplacementCurseur());
            search->decalerCurseur(placed - 3600 - search->now());
            ruler->userTermineDeplacementCurseur();
        }
    });
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur());
}

TEST_F(PanelOverDesk, APanelClosedAndOpenedAgainAtAnotherSizeShowsTheDeskBeneathIt)
{
    ASSERT_EQ(rowsOfObjects(QStringLiteral("under"), 60, 150, 170).size(), std::size_t(kColumns * kRows));
    chooseMenuItem(KELMainMenu::kMenuInspectors, kIcons);
    checkEachFrame({});
    closePanels();
    checkEachFrame({});
    // A window of another size lays the canvas out anew: the panel comes at the size it allows.
    window()->resize(window()->width() - 160, window()->height() - 120);
    advance(1.0);
    chooseMenuItem(KELMainMenu::kMenuInspectors, kIcons);
    int kept = 0;
    checkEachFrame({}, &kept);
    EXPECT_GT(kept, 20);
    ASSERT_NE(shownPanel(), nullptr);
    EXPECT_LE(shownPanel()->geometry().right(), canvas()->width());
}

} // namespace
} // namespace e2e
