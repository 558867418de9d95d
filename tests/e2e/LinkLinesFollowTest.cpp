// The line of a link is painted over the whole desk, not inside either icon: when an icon moves
// on its own (a paste that recalls it to the pointer glides it there), what the window shows
// afterwards is the line from where the icon now stands, with nothing of it left where it ran.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/CanvasPixels.h"

#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemConnexion.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSpaceWindow.h"

#include <QCursor>
#include <QGraphicsView>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace e2e {
namespace {

class LinkLinesFollow : public E2E {
protected:
    // Pixels of the open desk (below the header views) that differ from a full paint of it.
    long linesStalePixels() const
    {
        const QRectF frame = window()->spaceView()->deskCanvas()->frontView()->frontFrame();
        const int top = std::max(0, int(std::ceil(canvas()->height() - frame.height())));
        const QRegion open(0, top, canvas()->width(), canvas()->height() - top);
        return shownUnlikeAFullPaint(window(), window()->spaceView()->deskCanvas(), open);
    }
    QPoint linesOnWindow(ZEVItemView* v) const
    {
        return canvas()->mapTo(window(), onScreen(v->itemImageView()->sceneBoundingRect()));
    }
};

TEST_F(LinkLinesFollow, AnIconPastedBackToThePointerLeavesNoPieceOfItsLinkLineBehind)
{
    start();
    sizeDesk(1000, 700);
    values->setValue(QStringLiteral("ZEVShowObjectAnimation"), true);
    const auto [anchor, mover, viewer] = addLinkedPairShowingLines();
    ASSERT_NE(viewer, nullptr);
    // The two icons apart, so that a line runs between them.
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, linesOnWindow(mover));
    pump();
    for (int i = 0; i < 30; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    advance(1.0);
    ASSERT_TRUE(pumpUntil([&] { return linesStalePixels() == 0; })) << "the line shown as drawn";
    ASSERT_TRUE((*viewer->connexionsExistantes().begin())->siDisplayed());

    // Cut, then pasted with the pointer far from where it stood: it glides there.
    const QPointF before = mover->imageCentre();
    key(Qt::Key_X, Qt::ControlModifier);
    advance(0.5);
    const QPoint target(canvas()->width() / 2, canvas()->height() - 120);
    QCursor::setPos(canvas()->mapToGlobal(target));
    key(Qt::Key_V, Qt::ControlModifier);
    advance(2.0);
    const QPointF after = mover->imageCentre();
    ASSERT_GT(std::hypot(after.x() - before.x(), after.y() - before.y()), 150) << "the icon moved to the pointer";
    EXPECT_TRUE(pumpUntil([&] { return linesStalePixels() == 0; }))
        << linesStalePixels() << " pixels of the window still show the line where it ran";
}

} // namespace
} // namespace e2e
