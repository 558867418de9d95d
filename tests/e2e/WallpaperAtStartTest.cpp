// The Space's wallpaper is drawn from its file once for each size the desk shows it at: the Now and
// Search desks and each end of a resize ask for it again, and a large PDF takes tens of
// milliseconds to draw. What the desk then shows is what a full paint of it draws.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/CanvasPixels.h"

#include "desk/view/ZEVDeskBackImageView.h"
#include "desk/view/ZEVDeskView.h"
#include "front/ZEVFrontViewer.h"
#include "services/ZEVFrontViewerServices.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "space/background/ZEVBackImageLoad.h"
#include "space/background/ZEVBackImageRenderer.h"

#include <QGraphicsView>

#include <algorithm>
#include <cmath>

namespace e2e {
namespace {

class WallpaperAtStart : public E2E {
protected:
    // The canvas below the header views that lie over its top: the front frame (y-up).
    QRegion openPart() const { return belowTheHeaderViews(canvas(), window()->spaceView()->deskCanvas()->frontView()); }
    // What the window shows of the open canvas is what a full paint of it draws.
    void showsAFullPaint(const char* when)
    {
        const QRegion open = openPart();
        ASSERT_FALSE(open.isEmpty()) << when;
        long compared = 0;
        EXPECT_EQ(shownUnlikeAFullPaint(window(), window()->spaceView()->deskCanvas(), open, &compared), 0) << when;
        EXPECT_GT(compared, 100000) << when;
    }
    // The wallpaper drawn for the desk as it is now, and nothing left to paint.
    void settled()
    {
        const QSize size = nowDesk()->deskViewFrame().size().toSize();
        ASSERT_TRUE(advanceUntil(
            [&] {
                const QImage shown = nowDesk()->deskBackImageView()->backgroundImage();
                return !shown.isNull() && std::lround(shown.deviceIndependentSize().height()) ==
                                              std::lround(std::min<double>(size.height(), size.width() / 1.6));
            },
            0.1, 10.0));
        // Whatever was still asked for, answered.
        advance(2.0);
    }
};

TEST_F(WallpaperAtStart, EachSizeOfTheWallpaperIsDrawnOnceAndTheDeskShowsWhatAFullPaintDraws)
{
    const quint64 before = ZEVBackImageLoad::backRenders();
    start();
    ASSERT_NO_FATAL_FAILURE(settled());
    const quint64 atStart = ZEVBackImageLoad::backRenders() - before;
    // One for the desk before its window is shown, one for the desk shown.
    EXPECT_EQ(atStart, 2u);

    showsAFullPaint("at the start");

    // A new size: drawn once more, for both desks.
    ASSERT_NO_FATAL_FAILURE(sizeDesk(1100, 700));
    ASSERT_NO_FATAL_FAILURE(settled());
    EXPECT_EQ(ZEVBackImageLoad::backRenders() - before, atStart + 1);
    showsAFullPaint("after the resize");
}

} // namespace
} // namespace e2e
