// The program on a screen of more pixels than points (a laptop's at twice the points' pixels):
// the pictures of Objects are made for the screen's pixels and drawn sharp, not made for the points
// and stretched. The screen's ratio is fixed when the program starts: each ratio runs in a run of
// this binary of its own.

#include "tests/e2e/E2EFixture.h"

#include "objects/view/ZEVItemImageView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemConnexion.h"
#include "look/KELSharedResources.h"
#include "objects/viewer/ZEVItemViewer.h"

#include <QGraphicsView>
#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <initializer_list>

namespace e2e {
namespace {

class DenseScreen : public E2E {
protected:
    // Runs this test again in programs whose screens have `ratios` pixels a point; true when this
    // run was the one that asked (and the test's own steps are the other runs').
    bool ranAtRatios(std::initializer_list<const char*> ratios)
    {
        if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
            return false;
        for (const char* ratio : ratios)
            runAtRatio(ratio);
        return true;
    }
    void runAtRatio(const char* ratio)
    {
        SCOPED_TRACE(ratio);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(ratio));
        // This run's platform names the screen file of its own; the other run writes its own.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(self->test_suite_name()),
                                                              QLatin1String(self->name()))});
        EXPECT_EQ(endOf(run), 0) << run.readAll().toStdString();
    }
};

// A picture of black and white squares, each `block` pixels on a side.
QImage denseScreenChequers(int side, int block)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < side; y += block)
        for (int x = (y / block) % 2 * block; x < side; x += 2 * block)
            p.fillRect(x, y, block, block, Qt::black);
    return image;
}

TEST_F(DenseScreen, APictureOnTheDeskIsMadeForTheScreensPixelsAndDrawnSharp)
{
    // A laptop's screen at twice the points' pixels, and one at one and a half.
    if (ranAtRatios({"2", "1.5"}))
        return;
    const double ratio = qApp->devicePixelRatio();
    ASSERT_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    start();
    const QString path = home + "/chequers.png";
    ASSERT_TRUE(denseScreenChequers(384, 32).save(path, "PNG"));
    addFiles({path}, 1.5); // placed, typed, and the picture asked 0.4 s later
    pump();
    ZEVItemView* v = viewTitled(QStringLiteral("chequers.png"));
    ASSERT_NE(v, nullptr);
    // Its own picture, black at the corner, in place of its type's icon.
    ASSERT_TRUE(pumpUntil([&] {
        const QImage& shown = v->itemImageView()->image();
        return !shown.isNull() && qAlpha(shown.pixel(1, 1)) == 255 && qGray(shown.pixel(1, 1)) < 48;
    }));

    auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
    ASSERT_NE(view, nullptr);
    const QRect points = view->mapFromScene(v->itemImageView()->sceneBoundingRect()).boundingRect();
    ASSERT_GE(points.width(), 24) << "an icon too small to tell";
    // The picture in hand has the pixels the icon covers on the screen, not only its points.
    EXPECT_GE(v->itemImageView()->image().width(), std::floor(ratio * points.width()) - 2);

    // On screen: black and white squares of about ratio x 32 x (icon side / 384) pixels, blurred only
    // along their edges. A picture made for the points and stretched blurs each square's edge
    // over several pixels, which greys a large part of the icon.
    const QImage shot = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.devicePixelRatio(), ratio);
    // The middle of the icon, half its side each way, in the screen's pixels.
    const QRectF middle = QRectF(points).adjusted(points.width() / 4.0, points.height() / 4.0, -points.width() / 4.0,
                                                  -points.height() / 4.0);
    const QRect inner(QPointF(middle.topLeft() * ratio).toPoint(), (middle.size() * ratio).toSize());
    int grey = 0, all = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const int g = qGray(shot.pixel(x, y));
            grey += g > 48 && g < 207;
            ++all;
        }
    ASSERT_GT(all, 0);
    EXPECT_LT(double(grey) / all, 0.22) << grey << " of " << all << " pixels grey, in a picture "
                                       << v->itemImageView()->image().width() << " pixels wide shown on "
                                       << points.width() << " points";
}

// A link's line between two Objects is laid at the screen's pixels: its middle shows the line's
// own colour, the active cursor's, where a line laid in points and stretched smears it with the
// grey on either side.
TEST_F(DenseScreen, ALinksLineIsLaidForTheScreensPixels)
{
    if (ranAtRatios({"2"}))
        return;
    const double ratio = qApp->devicePixelRatio();
    start();
    addHomeFiles({QStringLiteral("anchor.txt"), QStringLiteral("mover.txt")}, 1.5);
    ZEVItemView* anchor = viewTitled(QStringLiteral("anchor.txt"));
    ZEVItemView* mover = viewTitled(QStringLiteral("mover.txt"));
    ASSERT_NE(anchor, nullptr);
    ASSERT_NE(mover, nullptr);
    ZEVItemViewer* viewer = space()->itemViewerForCurseur(space()->nowCurseur());
    viewer->userRecallLinkWithItem(anchor->item(), mover->item());
    values->setValue(QStringLiteral("ZEVShowLinksForAllIcons"), true);
    advance(1.0);
    ASSERT_EQ(viewer->connexionCount(), 1u);
    // The mover taken far to the right, level with the anchor: the line runs across the desk.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onScreen(mover->itemImageView()->sceneBoundingRect()));
    pump();
    for (int i = 0; i < 30; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    advance(1.0);
    ASSERT_NEAR(anchor->imageCentre().y(), mover->imageCentre().y(), 0.5);
    ASSERT_TRUE((*viewer->connexionsExistantes().begin())->siDisplayed());

    const QImage shot = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor own = space()->host().sharedResources().curseurColor();
    const QPoint from = onScreen(anchor->itemImageView()->sceneBoundingRect());
    const QPoint to = onScreen(mover->itemImageView()->sceneBoundingRect());
    ASSERT_GT(to.x() - from.x(), 150);
    // Down columns between the two icons, near the line: the pixel nearest the line's colour.
    int columns = 0;
    for (int x = from.x() + 60; x < to.x() - 60; x += 7, ++columns) {
        SCOPED_TRACE(x);
        int nearest = 3 * 255;
        QColor seen;
        for (int y = int((from.y() - 10) * ratio); y < int((from.y() + 10) * ratio); ++y) {
            const QColor c = shot.pixelColor(int(x * ratio), y);
            const int d = std::abs(c.red() - own.red()) + std::abs(c.green() - own.green()) +
                          std::abs(c.blue() - own.blue());
            if (d < nearest) {
                nearest = d;
                seen = c;
            }
        }
        EXPECT_LE(nearest, 24) << "the line's middle is " << seen.name().toStdString() << ", not "
                               << own.name().toStdString();
    }
    EXPECT_GT(columns, 0);
}

} // namespace
} // namespace e2e
