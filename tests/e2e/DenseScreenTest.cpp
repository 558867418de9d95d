// The program on a screen of more pixels than points (a laptop's at twice the points' pixels):
// the pictures of Objects are made for the screen's pixels and drawn sharp, not made for the points
// and stretched. The screen's ratio is fixed when the program starts: each ratio runs in a run of
// this binary of its own.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/support/RestSharedSteps.h"

#include "app/menu/KELMainMenu.h"
#include "desk/view/ZEVDeskBackImageView.h"
#include "desk/viewer/ZEVDeskBackground.h"
#include "space/ZEVSpaceController.h"
#include "objects/drawing/ZEVItemTitleText.h"
#include "objects/view/ZEVItemImageView.h"
#include "objects/view/ZEVItemTitleView.h"
#include "space/ZEVConstants.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemConnexion.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/images/ZEVBackTableView.h"
#include "inspectors/images/ZEVBackView.h"
#include "inspectors/images/ZEVBackViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "look/KELSharedResources.h"
#include "widgets/ZEVButton.h"
#include "objects/viewer/ZEVItemViewer.h"

#include <QFontMetricsF>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QMimeData>
#include <QMenu>
#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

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
        rerunThisTestWith({{QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(ratio)}});
    }

    // Files opened with the program land on the row where new Objects go. On the grabbed window
    // each title shows whole, inside the desk, apart from its neighbours: the ink the titles add
    // to the desk (shown against hidden) lies in the title's own text box, every box inside the
    // window and none over another.
    void expectNewObjectsTitlesWholeAndApart()
    {
        const QStringList names{"Budget.txt", "Letters.txt", "Minutes.txt"};
        addHomeFiles(names, 1.5);
        space()->selections().deselectAllIcons();
        advance(1.0);
        auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
        ASSERT_NE(view, nullptr);
        const QRectF window(QPointF(0, 0), QSizeF(canvas()->size()));
        const QFontMetricsF metrics(ZEVItemTitleText::font());
        std::vector<QRectF> boxes;
        for (const QString& name : names) {
            ZEVItemView* v = viewTitled(name);
            ASSERT_NE(v, nullptr) << name.toStdString();
            EXPECT_EQ(v->titleView()->shownText(), name) << "the title is cut short";
            const QRectF line = view->mapFromScene(v->titleView()->sceneBoundingRect()).boundingRect();
            const double w = metrics.horizontalAdvance(name);
            const QRectF box(line.center().x() - w / 2, line.top(), w, line.height());
            EXPECT_TRUE(window.contains(box)) << name.toStdString() << " at " << box.x() << ", " << box.y()
                                              << " in a desk of " << window.width() << " x " << window.height();
            for (const QRectF& other : boxes)
                EXPECT_FALSE(box.intersects(other)) << name.toStdString() << " runs into its neighbour";
            boxes.push_back(box);
        }
        const QImage shown = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        values->setValue(QStringLiteral("ZEVHideObjectTitle"), true);
        advance(1.0);
        const QImage hidden = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        values->setValue(QStringLiteral("ZEVHideObjectTitle"), false);
        ASSERT_EQ(shown.size(), hidden.size());
        const double ratio = shown.devicePixelRatio();
        std::vector<int> inkPerBox(boxes.size(), 0);
        int bottomInk = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (std::abs(qGray(shown.pixel(x, y)) - qGray(hidden.pixel(x, y))) < 64)
                    continue;
                const QPointF at(x / ratio, y / ratio);
                bottomInk += y >= shown.height() - 1;
                for (std::size_t b = 0; b < boxes.size(); ++b)
                    inkPerBox[b] += boxes[b].adjusted(-2, -2, 2, 3).contains(at);
            }
        EXPECT_EQ(bottomInk, 0) << "titles run off the window's bottom edge";
        for (std::size_t b = 0; b < boxes.size(); ++b)
            EXPECT_GT(inkPerBox[b], 20) << names[qsizetype(b)].toStdString() << " does not show";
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

// On a screen of twice the points' pixels the window holds half the points: the titles of new
// Objects still stand whole above the window's bottom edge and side by side.
TEST_F(DenseScreen, TitlesOfNewObjectsShowWholeAndApartOnADenseScreen)
{
    if (ranAtRatios({"2"}))
        return;
    start();
    expectNewObjectsTitlesWholeAndApart();
}

// The same in a small window at one pixel a point.
TEST_F(DenseScreen, TitlesOfNewObjectsShowWholeAndApartInASmallWindow)
{
    start();
    sizeDesk(600, 375);
    expectNewObjectsTitlesWholeAndApart();
}

// The longest run of pixels along a line, each far lighter or darker than the one before: a
// picture of one-pixel squares drawn sharp, where one made for the points and stretched is grey.
int longestAlternation(const QImage& image, int y, int from = 0, int to = -1)
{
    if (to < 0)
        to = image.width();
    int run = 0, longest = 0;
    for (int x = std::max(1, from); x < to; ++x) {
        run = std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y))) > 60 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The Space's small picture, in the Spaces menu beside Now and in the Channels list, is made for
// the screen's pixels: a background of one-pixel squares shows its squares there, where a picture
// made for the points and stretched shows an even grey.
TEST_F(DenseScreen, TheSpacesPicturesInTheMenuAndTheChannelsListAreMadeForTheScreensPixels)
{
    if (ranAtRatios({"2"}))
        return;
    const double ratio = qApp->devicePixelRatio();
    startWithTheBar();
    // As many pixels as the 48 x 30 points of the picture hold on this screen: "In" shows it whole.
    const QString path = home + "/fine.png";
    ASSERT_TRUE(denseScreenChequers(int(48 * ratio), 1).copy(0, 0, int(48 * ratio), int(30 * ratio)).save(path, "PNG"));
    addFiles({path}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("fine.png"));
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(nowDesk()->background().userChangeBackWithImageItem(v->item(), nullptr, KELOBJECT_SCALE_IN, clock.now()));
    advance(1.0);

    // The Spaces menu: the picture beside Now, once it is made.
    QMenu* spaces = openMenu(KELMainMenu::kMenuSpaces);
    ASSERT_NE(spaces, nullptr);
    QAction* now = menuItemTagged(spaces, 2000009);
    ASSERT_NE(now, nullptr);
    const QSize box(48, 30);
    const auto sharpInMenu = [&] {
        const QImage shown = now->icon().pixmap(box, ratio).toImage().convertToFormat(QImage::Format_RGB32);
        return shown.height() > 2 && longestAlternation(shown, shown.height() / 2) >= int(40 * ratio);
    };
    EXPECT_TRUE(pumpUntil(sharpInMenu)) << "the picture beside Now is blurred";
    spaces->close();
    pump();

    // The Channels list: the Channel's row shows the picture at the Now cursor, sharp.
    auto* context = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
    ASSERT_NE(context, nullptr);
    ZEVButton* button = context->buttonForEntityInt(KELENTITY_CHANNEL_VIEWER);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    pump();
    advance(1.0);
    auto* channels = dynamic_cast<ZEVChannelViewer*>(space()->viewerForEntityClassName("ZEVChannelViewer"));
    ASSERT_TRUE(channels && channels->siShowInspectView());
    ZEVChannelTableView* table = channels->channelTableView();
    ASSERT_NE(table, nullptr);
    const int row = rowOfItem(table, space()->channelForIdentityInt(space()->currentChannelInt()));
    ASSERT_GE(row, 0);
    const auto sharpInList = [&] {
        const QImage shot = table->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int y = int((table->rowViewportPosition(row) + 15) * ratio);
        return y < shot.height() && longestAlternation(shot, y) >= int(30 * ratio);
    };
    EXPECT_TRUE(pumpUntil(sharpInList)) << "the Channel's picture in the list is blurred";
}

// The Images panel's preview of a picture dropped on it is made for the screen's pixels: the edges
// of its stripes turn from black to white within a pixel of the screen, where a preview made for the
// points and stretched spreads each grey pixel over two.
TEST_F(DenseScreen, TheImagesPanelsPreviewIsMadeForTheScreensPixels)
{
    if (ranAtRatios({"2"}))
        return;
    const double ratio = qApp->devicePixelRatio();
    start();
    chooseMenuItem(KELMainMenu::kMenuInspectors, KELENTITY_BACK_VIEWER);
    advance(1.0);
    auto* images = dynamic_cast<ZEVBackViewer*>(space()->viewerForEntityClassName("ZEVBackViewer"));
    ASSERT_NE(images, nullptr);
    ZEVBackTableView* table = images->backTableView();
    ASSERT_TRUE(table && table->isVisible());
    // As many pixels high as the preview's 300 points hold on this screen: read without shrinking.
    const QString path = home + "/stripes.png";
    ASSERT_TRUE(stripesOfManyWidths(int(400 * ratio), int(300 * ratio)).save(path, "PNG"));
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(path)});
    const QPoint top(table->viewport()->width() / 2, 10);
    DragOver(table->viewport(), &dragged, Qt::CopyAction | Qt::LinkAction).enterDrop(top);
    advance(1.0);
    ASSERT_EQ(table->numberOfRows(), 1);
    const QRect cell = table->visualRect(table->tableModel()->index(0, 4));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 20, cell.top() + 20));
    pump();
    QLabel* preview = images->backView()->backImageView();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !preview->pixmap().isNull(); })) << "no preview";
    advance(0.5);

    const QImage shot = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.devicePixelRatio(), ratio);
    const std::vector<int> runs = greyRunsAtEdges(shot, shot.height() / 2);
    ASSERT_GE(runs.size(), 8u) << "the stripes do not show";
    EXPECT_LE(*std::max_element(runs.begin(), runs.end()), 1)
        << "an edge spreads over several pixels: the preview, " << preview->pixmap().width() << " pixels wide for "
        << preview->width() << " points, is stretched";

    // The row menu's header shows the same picture at 48 points, as sharp.
    QMenu* menu = rightClickIn(table, QPoint(cell.right() - 20, cell.top() + 20));
    ASSERT_NE(menu, nullptr);
    auto* header = menu->findChild<QLabel*>(QStringLiteral("headerImage"));
    ASSERT_TRUE(header && !header->pixmap().isNull()) << "the header shows no picture";
    const QImage inMenu = header->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::vector<int> headerRuns = greyRunsAtEdges(inMenu, inMenu.height() / 2);
    menu->close();
    pump();
    ASSERT_GE(headerRuns.size(), 4u) << "the stripes do not show in the header";
    EXPECT_LE(*std::max_element(headerRuns.begin(), headerRuns.end()), 1)
        << "the header's picture is stretched: " << header->pixmap().width() << " pixels for 48 points";
}

// The badge an Object wears over its icon's corner is drawn for the screen's pixels: inside the
// not-found badge, its white ring turns to the grey fill from one pixel to the next, where a badge
// drawn for the points and stretched steps through greys over several.
TEST_F(DenseScreen, AnObjectsBadgeIsDrawnForTheScreensPixels)
{
    if (ranAtRatios({"2"}))
        return;
    const double ratio = qApp->devicePixelRatio();
    start();
    const QString path = addHomeFiles({QStringLiteral("gone.txt")}, 1.5).value(0);
    ZEVItemView* v = viewTitled(QStringLiteral("gone.txt"));
    ASSERT_NE(v, nullptr);
    // Deleted in a file manager; the program looks again when it comes back to the front.
    ASSERT_TRUE(QFile::remove(path));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(advanceUntil([&] { return v->stickerName() == "ZEVItemStickerNotFound"; }, 0.1, 5.0));
    advance(1.0);

    auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
    ASSERT_NE(view, nullptr);
    const QRectF badge = view->viewportTransform().mapRect(v->mapRectToScene(v->stickerFrame()));
    ASSERT_NEAR(badge.width(), 32, 0.5);
    const QImage shot = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.devicePixelRatio(), ratio);
    // Along the badge's middle row, from within its ring (2 to 4 points in) to its centre.
    const int y = int((badge.top() + 16) * ratio);
    int steepest = 0;
    for (int x = int((badge.left() + 3) * ratio) + 1; x <= int((badge.left() + 16) * ratio); ++x)
        steepest = std::max(steepest, std::abs(qGray(shot.pixel(x, y)) - qGray(shot.pixel(x - 1, y))));
    EXPECT_GT(steepest, 100) << "the badge's ring fades into its fill over several pixels";
}

// The desk's background picture is rendered for the screen's pixels: a picture rendered for the
// desk's points and stretched greys the edges of its fine squares all over the desk.
TEST_F(DenseScreen, TheBackgroundPictureIsRenderedForTheScreensPixels)
{
    if (ranAtRatios({"2"}))
        return;
    const double ratio = qApp->devicePixelRatio();
    start();
    const QString path = home + "/squares.png";
    QImage squares(1920, 1200, QImage::Format_RGB32);
    squares.fill(Qt::white);
    {
        QPainter p(&squares);
        for (int y = 0; y < squares.height(); y += 8)
            for (int x = (y / 8) % 2 * 8; x < squares.width(); x += 16)
                p.fillRect(x, y, 8, 8, Qt::black);
    }
    ASSERT_TRUE(squares.save(path, "PNG"));
    addFiles({path}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("squares.png"));
    ASSERT_NE(v, nullptr);
    ZEVDeskBackground& background = nowDesk()->background();
    const qint64 firstWallpaper = nowDesk()->deskBackImageView()->backgroundImage().cacheKey();
    ASSERT_TRUE(background.userChangeBackWithImageItem(v->item(), nullptr, KELOBJECT_SCALE_OUT, clock.now()));
    // Our squares in place of the first wallpaper.
    ASSERT_TRUE(pumpUntil([&] {
        const QImage shown = nowDesk()->deskBackImageView()->backgroundImage();
        return !shown.isNull() && shown.cacheKey() != firstWallpaper;
    }));
    advance(1.0);

    // The upper right quarter of the desk, clear of the icon: squares of 2 x 8 x (desk height /
    // 1200) pixels, blurred only along their edges.
    const QImage shot = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.devicePixelRatio(), ratio);
    const QRect part(shot.width() / 2, shot.height() / 4, shot.width() / 4, shot.height() / 4);
    int grey = 0, all = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const int g = qGray(shot.pixel(x, y));
            grey += g > 48 && g < 207;
            ++all;
        }
    ASSERT_GT(all, 0);
    EXPECT_LT(double(grey) / all, 0.21) << grey << " of " << all << " pixels grey";
    // And at its size in points: the picture, as high as the desk, shows its squares 8 / 1200 of
    // the desk's height on a side, neither stretched nor shrunk by the screen's ratio.
    int changes = 0;
    const int y = part.center().y();
    for (int x = part.left() + 1; x <= part.right(); ++x)
        changes += (qGray(shot.pixel(x, y)) < 128) != (qGray(shot.pixel(x - 1, y)) < 128);
    ASSERT_GT(changes, 0);
    const double side = double(part.width()) / changes, expected = ratio * 8 * nowDesk()->deskHeight() / 1200;
    EXPECT_NEAR(side, expected, expected * 0.25);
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
    const auto [anchor, mover, viewer] = addLinkedPairShowingLines();
    ASSERT_NE(viewer, nullptr);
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
