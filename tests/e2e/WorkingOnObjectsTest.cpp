// Working on the Objects of the desk in the running program: dragging an icon, turning the wheel
// over it and typing the arrows store its place and size, each series once, and an icon grown so
// shows its picture at its new size; Escape during a drag
// takes the icon back and stores nothing. A move or a new title that the disk, filling up, cannot
// store whole leaves the old place or title, in the store and on the desk.

#include "tests/e2e/CanvasPixels.h"
#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"

#include "app/menu/KELMainMenu.h"

#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "objects/view/ZEVItemImageView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/view/ZEVItemViewCopy.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/desk/ZEVDeskGeometry.h"

#include <QApplication>
#include <QMimeData>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>
#include <set>

namespace e2e {
namespace {

constexpr KELId kX = 1000192;
constexpr KELId kY = 1000197;
constexpr KELId kS = 1000202;

class WorkingOnObjects : public E2E {
protected:
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()), int(canvas()->height() - p.y())); }

    // The value of an Object's place or size now, as stored (desk units), and how many values it
    // ever had.
    double stored(KELI* item, KELId relation) const
    {
        const std::string now = QString::number(clock.now(), 'f', 3).toStdString();
        const Rows r = sql(database(), "SELECT n.NUMBER FROM ZEVLETS l JOIN NUMBER n ON n.ZEVLET_ID = l.CHILD_ZEVLET "
                                       "WHERE l.PARENT_ZEVLET = " + std::to_string(item->idInt()) +
                                           " AND l.RELATION = " + std::to_string(relation) + " AND l.DATE_IN <= " +
                                           now + " AND l.DATE_OUT > " + now);
        EXPECT_EQ(r.size(), 1u) << "relation " << relation;
        return r.empty() ? NAN : std::stod(r.at(0, 0));
    }
    std::size_t values(KELI* item, KELId relation) const
    {
        return sql(database(), "SELECT 1 FROM ZEVLETS WHERE PARENT_ZEVLET = " + std::to_string(item->idInt()) +
                                   " AND RELATION = " + std::to_string(relation))
            .size();
    }

    void click(const QPointF& p)
    {
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(p));
        pump();
    }
    void wheel(const QPointF& p, int notches)
    {
        const QPoint w = at(p);
        QWheelEvent e(w, canvas()->mapToGlobal(w), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &e);
        pump();
    }
    const ZEVDeskGeometry& geometry() const { return space()->deskGeometry(); }

    // The program's drags replayed over the canvas: in where it starts, along, and dropped at `to`.
    void replayDragsTo(QPoint from, QPoint to)
    {
        ZEVItemView::setDragRunner([this, from, to](QMimeData* data, const QImage&, ZEVItemView*) {
            std::unique_ptr<QMimeData> owned(data);
            carried.push_back(data->formats());
            const DragOver drag(canvas(), data, Qt::CopyAction | Qt::LinkAction);
            drag.enter(from);
            drag.move(to);
            return drag.drop(to).taken();
        });
    }
    void TearDown() override
    {
        ZEVItemView::setDragRunner({});
        E2E::TearDown();
    }
    std::size_t copiesShown() const
    {
        std::size_t n = 0;
        for (QGraphicsItem* i : window()->spaceView()->deskCanvas()->scene()->items())
            n += dynamic_cast<ZEVItemViewCopy*>(i) != nullptr;
        return n;
    }

    std::vector<QStringList> carried;
};

TEST_F(WorkingOnObjects, DraggingAnIconStoresItsNewPlaceFromNow)
{
    const auto [v, item, before, xs, from] = startWithAHomeFileIcon();
    ASSERT_NE(v, nullptr);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(canvas(), at(from + QPointF(30 * i, 20 * i)));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(from + QPointF(120, 80)));
    pump();
    advance(1.2);

    EXPECT_NEAR(v->iconPosition().x, before.x + 120, 1);
    EXPECT_NEAR(v->iconPosition().y, before.y + 80, 1);
    EXPECT_NEAR(geometry().xForBaseNum(float(stored(item, kX))), before.x + 120, 1);
    EXPECT_NEAR(geometry().yForBaseNum(float(stored(item, kY))), before.y + 80, 1);
    EXPECT_EQ(values(item, kX), xs + 1) << "one move, one new place";
    EXPECT_TRUE(v->siItemViewAccepteMaj()) << "the view follows the store again";
}

// The disk fills up between the new X and the new Y of a dragged icon: the store keeps neither,
// nor the end of the old places, and the icon goes back where it was stored.
TEST_F(WorkingOnObjects, AnIconDraggedAsTheDiskFillsUpKeepsItsPlaceInTheStoreAndOnTheDesk)
{
    start();
    alerts.clear();
    ZEVItemViewForDesks* v = placeHomeFile();
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    const ZEVIconPosition before = v->iconPosition();
    const double x = stored(item, kX), y = stored(item, kY);
    const std::size_t xs = values(item, kX);
    const QPointF from = v->imageFrame().center();
    {
        FullLinkBase full(kY);
        QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(canvas(), at(from + QPointF(30 * i, 20 * i)));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(from + QPointF(120, 80)));
        pump();
        advance(1.2);
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    EXPECT_EQ(values(item, kX), xs) << "the new X was stored without the new Y";
    EXPECT_EQ(stored(item, kX), x) << "the old X was ended";
    EXPECT_EQ(stored(item, kY), y);
    EXPECT_NEAR(v->iconPosition().x, before.x, 0.5) << "the desk shows a place the store does not hold";
    EXPECT_NEAR(v->iconPosition().y, before.y, 0.5);
}

// A title typed when the disk has no room for it: the Object keeps its old title from now on,
// in the store and under its icon, instead of losing it.
TEST_F(WorkingOnObjects, ATitleTheDiskHasNoRoomForLeavesTheOldTitle)
{
    start();
    alerts.clear();
    ZEVItemViewForDesks* v = placeHomeFile();
    auto* view = dynamic_cast<ZEVItemView*>(v);
    ASSERT_NE(view, nullptr);
    // The titles that hold from now on (an hour on, past the cursor's own now).
    const auto titlesNow = [&] {
        const std::string later = QString::number(clock.now() + 3600, 'f', 3).toStdString();
        return sql(database(), "SELECT w.WORD FROM ZEVLETS l JOIN WORD w ON w.ZEVLET_ID = l.CHILD_ZEVLET WHERE "
                               "l.RELATION = 1000217 AND l.PARENT_ZEVLET = " + v->item()->idTxt() +
                                   " AND l.DATE_IN <= " + later + " AND l.DATE_OUT > " + later);
    };
    click(v->imageFrame().center());
    chooseMenuItemTitled(KELMainMenu::kMenuObject, QStringLiteral("Edit Title"));
    pump();
    QLineEdit* editor = view->titleEditor();
    ASSERT_NE(editor, nullptr);
    {
        FullLinkBase full(1000217);
        QTest::keyClicks(editor, QStringLiteral("Plans"));
        QTest::keyClick(editor, Qt::Key_Return);
        advance(1.0);
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    const Rows kept = titlesNow();
    ASSERT_EQ(kept.size(), 1u) << "the Object was left without a title";
    EXPECT_EQ(kept.at(0, 0), "note.txt");
    EXPECT_EQ(v->itemTitle(), QStringLiteral("note.txt"));
}

TEST_F(WorkingOnObjects, TheWheelOverASelectedIconStoresOneSizeHalfASecondAfterTheLastTurn)
{
    start();
    ZEVItemViewForDesks* v = placeHomeFile();
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    click(v->imageFrame().center());
    ASSERT_TRUE(space()->selections().isIconSelectedForItem(item)) << "a click selects the icon";
    const double size = v->iconPosition().size;
    const double s0 = stored(item, kS);
    const std::size_t ss = values(item, kS);

    for (int i = 0; i < 10; ++i) {
        wheel(v->imageFrame().center(), 2);
        advance(0.1);
    }
    EXPECT_NEAR(v->iconPosition().size, size * std::pow(1.01, 10), 0.5) << "0.5 % per line, two lines a notch";
    advance(0.3);
    EXPECT_EQ(stored(item, kS), s0) << "nothing stored while the wheel still turns";
    advance(0.3);
    EXPECT_EQ(values(item, kS), ss + 1) << "one store for the whole turn";
    EXPECT_NEAR(geometry().sForBaseNum(float(stored(item, kS))), size * std::pow(1.01, 10), 1);
}

TEST_F(WorkingOnObjects, ArrowsMoveTheSelectedIconOnTheGridAndStoreTheSeriesOnce)
{
    start();
    ZEVItemViewForDesks* v = placeHomeFile();
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    click(v->imageFrame().center());
    ASSERT_TRUE(space()->selections().isIconSelectedForItem(item));
    const double x0 = stored(item, kX);
    const double y0 = stored(item, kY);
    const std::size_t xs = values(item, kX);

    key(Qt::Key_Right);
    advance(0.3);
    key(Qt::Key_Right);
    advance(0.3);
    EXPECT_EQ(stored(item, kX), x0) << "the series is still going";
    key(Qt::Key_Up, Qt::ShiftModifier);
    advance(0.7);

    EXPECT_EQ(stored(item, kX), std::round(x0 / 200) * 200 + 400) << "onto the raster, then two steps of 200";
    EXPECT_EQ(stored(item, kY), std::round(y0 / 200) * 200 + 400) << "Shift steps 400";
    EXPECT_EQ(values(item, kX), xs + 1) << "three presses, one store";
}

// The places and sizes that wait a moment for their store are stored by a quit within that moment:
// the user saw the icon move and grow, and finds it so at the next start.
TEST_F(WorkingOnObjects, AMoveByTheArrowsAndASizeByTheWheelJustBeforeAQuitAreStored)
{
    start();
    ZEVItemViewForDesks* v = placeHomeFile();
    ASSERT_NE(v, nullptr);
    const KELId id = v->item()->idInt();
    click(v->imageFrame().center());
    ASSERT_TRUE(space()->selections().isIconSelectedForItem(v->item()));
    const double x0 = stored(v->item(), kX);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    ASSERT_TRUE(pumpUntil([&] { return v->iconPosition().x > geometry().xForBase(x0); }));
    const double shownX = v->iconPosition().x;
    quit();

    start();
    KELI* item = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (ZEVItemViewForDesks* w : nowDesk()->itemViewSet())
            if (w->item()->idInt() == id)
                v = w, item = w->item();
        return item != nullptr;
    }));
    EXPECT_EQ(stored(item, kX), std::round(x0 / 200) * 200 + 400) << "the two presses, stored by the quit";
    EXPECT_NEAR(v->iconPosition().x, shownX, 1) << "where the user last saw it";

    click(v->imageFrame().center());
    ASSERT_TRUE(space()->selections().isIconSelectedForItem(item));
    const double size = v->iconPosition().size;
    wheel(v->imageFrame().center(), 2);
    wheel(v->imageFrame().center(), 2);
    ASSERT_NEAR(v->iconPosition().size, size * std::pow(1.01, 2), 0.5);
    const double shownSize = v->iconPosition().size;
    quit();

    start();
    ASSERT_TRUE(pumpUntil([&] {
        for (ZEVItemViewForDesks* w : nowDesk()->itemViewSet())
            if (w->item()->idInt() == id)
                return item = w->item(), v = w, true;
        return false;
    }));
    EXPECT_NEAR(geometry().sForBaseNum(float(stored(item, kS))), shownSize, 1) << "the turn, stored by the quit";
    EXPECT_NEAR(v->iconPosition().size, shownSize, 1);
}

// Time taken back by a sideways wheel over the desk within the moment an arrow move waits for its
// store: the move belongs to the desk the user made it on, at its moment, and is stored as if the
// moment had passed; it is neither refused nor put back.
TEST_F(WorkingOnObjects, AMoveByTheArrowsOutlivesTimeTakenBackWithinItsMoment)
{
    start();
    ZEVItemViewForDesks* v = placeHomeFile();
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    KELICurseur* now = space()->nowCurseur();
    KELICurseur* search = space()->searchCurseur();
    click(v->imageFrame().center());
    ASSERT_TRUE(space()->selections().isIconSelectedForItem(item));
    const double x0 = stored(item, kX);
    const std::size_t xsBefore = values(item, kX);

    // Far from the icon, on empty desk: Qt's coordinates of the canvas.
    const QRectF icon = v->imageFrame();
    const QPoint away = at(icon.center()).x() < canvas()->width() / 2 ? QPoint(canvas()->width() - 30, 30)
                                                                     : QPoint(30, 30);
    const auto backInTime = [&] {
        for (int i = 0; i < 4; ++i) {
            QWheelEvent e(away, canvas()->mapToGlobal(away), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, true);
            QApplication::sendEvent(canvas(), &e);
        }
        pump();
    };
    const auto backToNow = [&] {
        advance(1.5);
        ASSERT_TRUE(space()->rulerViewer()->userChangeActifCurseur(now));
        advance(1.5);
    };

    key(Qt::Key_Right);
    ASSERT_TRUE(pumpUntil([&] { return v->iconPosition().x > geometry().xForBase(x0); }));
    const double shownX = v->iconPosition().x;
    backInTime();
    ASSERT_LT(search->now(), now->now() - 1) << "the wheel took the Search cursor back";
    ASSERT_EQ(space()->actifCurseur(), search);
    backToNow();
    EXPECT_EQ(stored(item, kX), std::round(x0 / 200) * 200 + 200) << "the press, stored at the Now desk's moment";
    EXPECT_EQ(values(item, kX), xsBefore + 1);
    EXPECT_NEAR(v->iconPosition().x, shownX, 1) << "not put back";

    // The next Channel, stepped to by a turn over the desk within the moment: the Object keeps
    // the place it was given.
    KELI* root = KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, now);
    KELI* travel = space()->newIdentityNamed("Travel");
    ASSERT_NE(travel, nullptr);
    ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_CHANNEL_VIEWER, root, travel, KELDateToujours,
                                                 KELDateOuverte, now),
              nullptr);
    advance(0.2);
    const KELId channel0 = space()->currentChannelInt();
    key(Qt::Key_Right);
    ASSERT_TRUE(pumpUntil([&] { return v->iconPosition().x > shownX + 1; }));
    const double shownX2 = v->iconPosition().x;
    for (int i = 0; i < 5 && space()->currentChannelInt() == channel0; ++i) {
        QWheelEvent e(away, canvas()->mapToGlobal(away), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, true);
        QApplication::sendEvent(canvas(), &e);
        pump();
    }
    ASSERT_NE(space()->currentChannelInt(), channel0);
    advance(1.5);
    EXPECT_EQ(stored(item, kX), std::round(x0 / 200) * 200 + 400) << "the second press, stored";
    EXPECT_EQ(values(item, kX), xsBefore + 2);
    EXPECT_NEAR(v->iconPosition().x, shownX2, 1);
}

// A document without a picture of its own wears its type's icon: grown with Ctrl and the arrows
// well past the size that icon is first drawn at, it still fills its grown frame on screen.
TEST_F(WorkingOnObjects, ADocumentIconGrownByTheKeysFillsItsNewSizeOnScreen)
{
    start();
    ZEVItemViewForDesks* v = placeHomeFile();
    ASSERT_NE(v, nullptr);
    click(v->imageFrame().center());
    ASSERT_TRUE(space()->selections().isIconSelectedForItem(v->item()));
    for (int i = 0; i < 40 && v->imageFrame().height() < 330; ++i)
        key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_GE(v->imageFrame().height(), 330) << "the keys grow the icon";
    advance(1.5);
    // Unselected, so that only the picture is bright over the grey desk.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ControlModifier, at(v->imageFrame().center()));
    pump();
    ASSERT_FALSE(space()->selections().isIconSelectedForItem(v->item()));

    const QRectF f = v->imageFrame();
    const QImage shot = canvas()->grab().toImage();
    const int left = int(f.left()) + 1, right = int(f.right()) - 1;
    const int top = int(canvas()->height() - f.bottom()) + 1, bottom = int(canvas()->height() - f.top()) - 1;
    int first = -1, last = -1;
    for (int y = std::max(0, top); y <= std::min(shot.height() - 1, bottom); ++y)
        for (int x = std::max(0, left); x <= std::min(shot.width() - 1, right); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 215 && c.green() > 215 && c.blue() > 215) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    ASSERT_GE(first, 0) << "the picture shows";
    EXPECT_GT(last - first + 1, 0.7 * f.height()) << "the picture stays small in its grown frame";
}

TEST_F(WorkingOnObjects, ANarrowPictureShrinksByTheKeysDownToTheSmallestSize)
{
    start();
    // A picture twenty times taller than wide: its width is far less than the grid's step.
    QImage tall(8, 160, QImage::Format_RGB32);
    tall.fill(Qt::darkGreen);
    ASSERT_TRUE(tall.save(home + "/tall.png"));
    addFiles({home + "/tall.png"}, 1.5);
    ZEVItemViewForDesks* v = nullptr;
    for (ZEVItemViewForDesks* w : nowDesk()->itemViewSet())
        if (w->itemTitle() == QStringLiteral("tall.png"))
            v = w;
    ASSERT_NE(v, nullptr);
    click(v->imageFrame().center());
    ASSERT_TRUE(space()->selections().isIconSelectedForItem(v->item()));
    const double min = geometry().spaceRatioMinSize();
    ASSERT_GT(v->iconPosition().size, min + 1);
    for (int i = 0; i < 20 && v->iconPosition().size > min; ++i)
        key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(v->iconPosition().size, min) << "the keys shrink it";
    advance(1.0);
    EXPECT_NEAR(stored(v->item(), kS), geometry().baseNumForS(min), 0.02 * geometry().baseNumForS(min))
        << "and the size is kept";
}

TEST_F(WorkingOnObjects, EscapeDuringADragTakesTheIconBackAndStoresNothing)
{
    const auto [v, item, before, xs, from] = startWithAHomeFileIcon();
    ASSERT_NE(v, nullptr);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    QTest::mouseMove(canvas(), at(from + QPointF(40, 40)));
    QTest::mouseMove(canvas(), at(from + QPointF(90, 60)));
    pump();
    ASSERT_NEAR(v->iconPosition().x, before.x + 90, 1) << "the icon follows the pointer";
    key(Qt::Key_Escape);
    advance(0.4);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(from + QPointF(90, 60)));
    pump();
    advance(1.0);

    EXPECT_NEAR(v->iconPosition().x, before.x, 0.5);
    EXPECT_NEAR(v->iconPosition().y, before.y, 0.5);
    EXPECT_EQ(values(item, kX), xs) << "nothing stored";
}

// An icon changed by the arrows or the wheel and grabbed with the mouse before that change's store:
// the button held past the moment the change waits for and through the end of the session. The
// change is the user's, stored; the drag never let go is not, in the store as at the next start
// on the screen.
TEST_F(WorkingOnObjects, AnIconGrabbedJustAfterTheArrowsOrTheWheelAndHeldThroughTheQuitKeepsTheirChangeOnly)
{
    const auto heldThroughTheQuitAfter = [this](const char* what, const std::function<void(ZEVItemViewForDesks*)>& change) {
        SCOPED_TRACE(what);
        start();
        ZEVItemViewForDesks* v = placeHomeFile();
        ASSERT_NE(v, nullptr);
        const KELId id = v->item()->idInt();
        click(v->imageFrame().center());
        ASSERT_TRUE(space()->selections().isIconSelectedForItem(v->item()));
        const ZEVIconPosition before = v->iconPosition();
        const std::size_t xs = values(v->item(), kX);
        change(v);
        ASSERT_TRUE(pumpUntil([&] {
            return std::abs(v->iconPosition().x - before.x) > 1 || std::abs(v->iconPosition().size - before.size) > 1;
        }));
        const ZEVIconPosition changed = v->iconPosition();
        const QRectF changedScene = dynamic_cast<ZEVItemView*>(v)->itemImageView()->sceneBoundingRect();
        // The newest stored place and size, as the store holds them, and how many places it holds.
        auto storedNow = [&] {
            const std::string item = std::to_string(id);
            std::vector<std::string> out;
            for (KELId relation : {kX, kY, kS}) {
                const Rows r = sql(database(), "SELECT n.NUMBER FROM ZEVLETS l JOIN NUMBER n ON n.ZEVLET_ID = "
                                               "l.CHILD_ZEVLET WHERE l.RELATION = " + std::to_string(relation) +
                                                   " AND l.PARENT_ZEVLET = " + item + " ORDER BY l.DATE_IN DESC LIMIT 1");
                out.push_back(r.empty() ? std::string("none") : r.at(0, 0));
            }
            out.push_back(std::to_string(
                sql(database(), "SELECT 1 FROM ZEVLETS WHERE RELATION = " + std::to_string(kX) + " AND PARENT_ZEVLET = " + item)
                    .size()));
            return out;
        };

        const QPointF from = v->imageFrame().center();
        QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= 3; ++i)
            QTest::mouseMove(canvas(), at(from + QPointF(60 * i, 40 * i)));
        pump();
        ASSERT_NEAR(v->iconPosition().x, changed.x + 180, 1) << "the icon follows the pointer";
        advance(1.0);
        const std::vector<std::string> held = storedNow();
        EXPECT_NEAR(geometry().xForBaseNum(std::stof(held[0])), changed.x, 1) << "a place the button never let go of";
        EXPECT_NEAR(geometry().yForBaseNum(std::stof(held[1])), changed.y, 1) << "a place the button never let go of";
        EXPECT_NEAR(geometry().sForBaseNum(std::stof(held[2])), changed.size, 1);
        EXPECT_LE(std::stoul(held[3]), xs + 1);

        // The session ends (SIGTERM's entry point) with the button still down.
        endAsTheSessionEnds();
        EXPECT_EQ(storedNow(), held) << "the quit stored the held drag";

        start();
        ZEVItemView* shown = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (ZEVItemViewForDesks* w : nowDesk()->itemViewSet())
                if (w->item() && w->item()->idInt() == id)
                    shown = dynamic_cast<ZEVItemView*>(w);
            return shown != nullptr;
        }));
        EXPECT_NEAR(shown->iconPosition().x, changed.x, 1);
        EXPECT_NEAR(shown->iconPosition().y, changed.y, 1);
        EXPECT_NEAR(shown->iconPosition().size, changed.size, 1);
        // On the screen: the picture where the change left it, the desk's plain gradient (one
        // colour a row) where the pointer held it.
        auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
        ASSERT_NE(view, nullptr);
        const QImage image = fullPaintOf(canvas());
        auto rowsDrawn = [&](QPointF offset) {
            const QRect r = view->mapFromScene(changedScene.translated(offset)).boundingRect() & image.rect();
            int drawn = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left() + 1; x <= r.right(); ++x)
                    if (image.pixel(x, y) != image.pixel(r.left(), y)) {
                        ++drawn;
                        break;
                    }
            return drawn;
        };
        EXPECT_GT(rowsDrawn({}), 5) << "no picture where the change left the icon";
        EXPECT_EQ(rowsDrawn({180, -120}), 0) << "a picture where the drag was held";
        quit();
    };
    heldThroughTheQuitAfter("an arrow", [this](ZEVItemViewForDesks*) { key(Qt::Key_Right); });
    moveToANewHome();
    heldThroughTheQuitAfter("the wheel", [this](ZEVItemViewForDesks* v) {
        wheel(v->imageFrame().center(), 3);
        wheel(v->imageFrame().center(), 3);
    });
}

// On a screen of two pixels a point the picture carried under the pointer by a recall has the
// screen's pixels, as the icon it shows does: one made for the points would be stretched there.
TEST_F(WorkingOnObjects, ARecallsDragPictureHasADenseScreensPixels)
{
    if (!runsOnADenseScreen())
        return;
    const double ratio = qApp->devicePixelRatio();
    start();
    ZEVItemViewForDesks* atNow = placeHomeFile();
    ASSERT_NE(atNow, nullptr);
    KELI* item = atNow->item();
    const double placed = clock.now();
    advance(120);
    space()->itemViewerForCurseur(space()->nowCurseur())->userReleaseIconForItem(item);
    advance(60);
    searchAt(placed + 60);
    ZEVItemViewForDesks* v = desk(space()->searchCurseur())->itemViewForItem(item);
    ASSERT_TRUE(v && !v->isHidden());
    const QSizeF frame = v->imageFrame().size();

    QImage carried;
    ZEVItemView::setDragRunner([&](QMimeData* data, const QImage& image, ZEVItemView*) {
        std::unique_ptr<QMimeData> owned(data);
        carried = image;
        return Qt::IgnoreAction;
    });
    const QPointF from = v->imageFrame().center();
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    advance(0.8);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(from));
    advance(1.5);
    ASSERT_FALSE(carried.isNull()) << "no drag";
    EXPECT_EQ(carried.devicePixelRatio(), ratio);
    EXPECT_NEAR(carried.width(), frame.width() * ratio, 1.0) << "the picture is as wide as the icon's points";
    EXPECT_NEAR(carried.deviceIndependentSize().width(), frame.width(), 1.0);
}

TEST_F(WorkingOnObjects, ALongPressOnASearchDeskIconDroppedOnTheDeskRecallsItAtNow)
{
    start();
    ZEVItemViewForDesks* atNow = placeHomeFile();
    ASSERT_NE(atNow, nullptr);
    KELI* item = atNow->item();
    const double placed = clock.now();
    advance(120);
    // Gone from the desk since a minute ago; the Search cursor goes back to when it was there.
    space()->itemViewerForCurseur(space()->nowCurseur())->userReleaseIconForItem(item);
    advance(60);
    searchAt(placed + 60);
    KELICurseur* search = space()->searchCurseur();
    ASSERT_EQ(space()->actifCurseur(), search);
    ZEVItemViewForDesks* v = desk(search)->itemViewForItem(item);
    ASSERT_TRUE(v && !v->isHidden()) << "the Search desk shows the icon";
    ASSERT_EQ(iconLinks(std::to_string(item->idInt())).size(), 1u);

    const QPointF from = v->imageFrame().center();
    const QPoint to = at(from + QPointF(100, 0));
    replayDragsTo(at(from), to);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    advance(0.5);
    EXPECT_TRUE(carried.empty()) << "not before 0.7 s";
    advance(0.3);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    advance(1.5);

    ASSERT_EQ(carried.size(), 1u) << "one drag";
    EXPECT_TRUE(carried[0].contains(QStringLiteral("text/uri-list"))) << "a file's drag carries its URL";
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur()) << "the drag makes Now the active cursor";
    const Rows links = iconLinks(std::to_string(item->idInt()));
    ASSERT_EQ(links.size(), 2u) << "recalled: a second presence";
    EXPECT_NEAR(std::stod(links.at(1, 0)), clock.now() - 1.5, 1.0) << "from Now on";
    ZEVItemViewForDesks* back = nowDesk()->itemViewForItem(item);
    ASSERT_TRUE(back && !back->isHidden()) << "the Now desk shows it again";
    EXPECT_NEAR(back->iconPosition().x, v->iconPosition().x + 100, 1.5) << "where its copy was dropped";
}

// Objects long-pressed together on the Search desk and dropped on the Now desk come forward as if
// each had come to the front in turn as its copy landed: over the others, which keep their order,
// in the order their copies were carried, the one still at Now among them (its copy flying back)
// as well.
TEST_F(WorkingOnObjects, ObjectsDraggedTogetherFromTheSearchDeskComeForwardInTheOrderTheirCopiesWereCarried)
{
    start();
    const std::vector<KELI*> items = placeHomeFiles({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"});
    ASSERT_EQ(items.size(), 6u);
    ZEVItemViewer* nowItems = space()->itemViewerForCurseur(space()->nowCurseur());
    // Stacked in an order of their own, then three of the four to be dragged taken off the desk.
    for (int i : {3, 0, 5, 4, 1, 2})
        dynamic_cast<ZEVItemView*>(nowDesk()->itemViewForItem(items[std::size_t(i)]))->orderToFront();
    const double placed = clock.now();
    advance(120);
    nowItems->userReleaseIconForItems({items[4], items[1], items[3]});
    advance(60);
    searchAt(placed + 60);
    KELICurseur* search = space()->searchCurseur();
    ASSERT_EQ(space()->actifCurseur(), search);
    space()->selections().selectIconForItemSet({items[4], items[1], items[3], items[2]}, nullptr);
    pump();

    ZEVItemViewForDesks* pressed = desk(search)->itemViewForItem(items[1]);
    ASSERT_TRUE(pressed && !pressed->isHidden()) << "the Search desk shows the icon";
    const QPointF from = pressed->imageFrame().center();
    replayDragsTo(at(from), at(from + QPointF(30, 0)));
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    advance(0.8);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(from + QPointF(30, 0)));
    advance(1.5);
    ASSERT_EQ(carried.size(), 1u) << "one drag";
    ASSERT_EQ(space()->actifCurseur(), space()->nowCurseur());

    std::vector<KELI*> copies;
    for (const auto& k : ZEVItemViewer::CopiedItemViews())
        copies.push_back(k->item());
    ASSERT_EQ(std::set<KELI*>(copies.begin(), copies.end()), std::set<KELI*>({items[1], items[2], items[3], items[4]}))
        << "the four selected were carried";
    for (KELI* o : {items[4], items[1], items[3]}) {
        EXPECT_EQ(iconLinks(std::to_string(o->idInt())).size(), 2u) << "recalled: a second presence";
        ZEVItemViewForDesks* v = nowDesk()->itemViewForItem(o);
        ASSERT_TRUE(v && !v->isHidden()) << "back on the Now desk";
    }
    EXPECT_EQ(iconLinks(std::to_string(items[2]->idInt())).size(), 1u) << "still at Now, nothing recalled";
    std::vector<std::pair<double, KELI*>> byDepth;
    for (KELI* o : items)
        byDepth.emplace_back(dynamic_cast<ZEVItemView*>(nowDesk()->itemViewForItem(o))->zValue(), o);
    std::sort(byDepth.begin(), byDepth.end());
    std::vector<KELI*> pile;
    for (const auto& [z, o] : byDepth)
        pile.push_back(o);
    std::vector<KELI*> expected = {items[0], items[5]};
    expected.insert(expected.end(), copies.begin(), copies.end());
    EXPECT_EQ(pile, expected);
    EXPECT_EQ(std::adjacent_find(byDepth.begin(), byDepth.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
              byDepth.end())
        << "every view at a depth of its own";
}

// Dragged back from the Search desk, each Object stays on the Now desk until its own next
// presence, the one with none until the end of the Space.
TEST_F(WorkingOnObjects, ObjectsDraggedBackFromTheSearchDeskStayUntilTheirOwnNextPresence)
{
    start();
    const std::vector<KELI*> items = placeHomeFiles({"early.txt", "late.txt", "none.txt"});
    ASSERT_EQ(items.size(), 3u);
    const double placed = clock.now();
    advance(120);
    space()->itemViewerForCurseur(space()->nowCurseur())->userReleaseIconForItems(items);
    // Back later, each at a moment of its own, as the Search cursor recalls them there.
    const double early = clock.now() + 3600, late = clock.now() + 7200;
    for (const auto& [item, at] : {std::pair(items[0], early), std::pair(items[1], late)}) {
        searchAt(at);
        space()->itemViewerForCurseur(space()->searchCurseur())->userRecallIconForItem(item);
        ASSERT_TRUE(space()->rulerViewer()->userChangeActifCurseur(space()->nowCurseur()));
        advance(1);
    }
    searchAt(placed + 60);
    KELICurseur* search = space()->searchCurseur();
    space()->selections().selectIconForItemSet(items, nullptr);
    pump();
    ZEVItemViewForDesks* pressed = desk(search)->itemViewForItem(items[2]);
    ASSERT_TRUE(pressed && !pressed->isHidden()) << "the Search desk shows the icon";
    const QPointF from = pressed->imageFrame().center();
    replayDragsTo(at(from), at(from + QPointF(0, -30)));
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    advance(0.8);
    const double dropped = clock.now();
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(from + QPointF(0, -30)));
    advance(1.5);
    ASSERT_EQ(carried.size(), 1u) << "one drag";

    // Each Object's presences by their start: the first, the one the drop made, then any later.
    for (KELI* item : items) {
        const Rows links = iconLinks(std::to_string(item->idInt()));
        std::vector<std::pair<double, double>> spans;
        for (std::size_t i = 0; i < links.size(); ++i)
            spans.emplace_back(std::stod(links.at(i, 0)), std::stod(links.at(i, 1)));
        std::sort(spans.begin(), spans.end());
        const bool later = item != items[2];
        ASSERT_EQ(spans.size(), later ? 3u : 2u) << item->idInt();
        EXPECT_NEAR(spans[1].first, dropped, 1.0) << "recalled at the drop";
        if (later)
            EXPECT_EQ(spans[1].second, spans[2].first) << "up to its next presence";
        else
            EXPECT_GE(spans[1].second, KELDateOuverte - 8) << "with none, to the end of the Space";
    }
}

TEST_F(WorkingOnObjects, ACopyOfAnIconAlreadyAtNowFliesBackAndTheStoreKeepsItsPlace)
{
    start();
    ZEVItemViewForDesks* atNow = placeHomeFile();
    ASSERT_NE(atNow, nullptr);
    KELI* item = atNow->item();
    const double placed = clock.now();
    const ZEVIconPosition there = atNow->iconPosition();
    advance(120);
    searchAt(placed + 60);
    ZEVItemViewForDesks* v = desk(space()->searchCurseur())->itemViewForItem(item);
    ASSERT_TRUE(v && !v->isHidden());
    const std::size_t xs = values(item, kX);

    const QPointF from = v->imageFrame().center();
    replayDragsTo(at(from), at(from + QPointF(150, 0)));
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    advance(0.75);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(from + QPointF(150, 0)));
    ASSERT_EQ(carried.size(), 1u);
    advance(0.5);
    EXPECT_EQ(copiesShown(), 1u) << "the copy flies back over the desk";
    advance(0.7);
    EXPECT_EQ(copiesShown(), 0u) << "and is gone at 1.1 s";

    EXPECT_EQ(iconLinks(std::to_string(item->idInt())).size(), 1u) << "already on the desk at Now";
    EXPECT_EQ(values(item, kX), xs) << "dragged from another desk without Ctrl: not moved";
    EXPECT_NEAR(nowDesk()->itemViewForItem(item)->iconPosition().x, there.x, 0.5);
}

} // namespace
} // namespace e2e
