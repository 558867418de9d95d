// Two thousand Objects on the Now desk taken together: Select All, a lasso over them, a move of
// them all, Copy and Cut, and the Objects list that shows them; each reaches every one of them,
// on the desk and in the store.

#include "tests/e2e/E2EFixture.h"

#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/pasteboard/ZEVItemPB.h"
#include "engine/KELICurseur.h"
#include "platform/AppId.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>

namespace e2e {
namespace {

constexpr int kThousandsOnDesk = 2000;

class ThousandsSelected : public E2E {
protected:
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }
    // Desk points (y-up) to the canvas's.
    QPoint at(double x, double y) const { return QPoint(int(x), int(canvas()->height() - y)); }
    ZEVFrontViewer* front() const { return dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()); }
    const std::vector<KELI*>& selected() const { return space()->selections().selectedIconItems(); }

    // kThousandsOnDesk notes placed a minute ago in a grid (desk points) clear of the desk's corners.
    std::vector<KELI*> placeMany()
    {
        ZEVSpaceController& s = *space();
        KELICurseur* now = s.nowCurseur();
        ZEVItemClass* items = s.itemClassForCurseur(now);
        ZEVDeskViewer* d = nowDesk();
        std::vector<KELI*> out;
        for (int i = 0; i < kThousandsOnDesk; ++i) {
            KELI* o = items->creerItemWithChannelInt(s.currentChannelInt(), "note " + std::to_string(i), "zevp", "", 0);
            d->creerIconForItem(o, ZEVIconPosition{60.0 + (i % 50) * 20, 60.0 + (i / 50) * 16, 24, 0},
                                now->now() - 60, KELDateOuverte, 1.0f);
            out.push_back(o);
        }
        pump();
        return out;
    }
    static std::set<KELI*> asSet(const std::vector<KELI*>& v) { return {v.begin(), v.end()}; }
    // A press, a drag through the middle and a release, with the mouse on the canvas.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
        pump();
    }
    std::vector<std::string> ids(const std::vector<KELI*>& items) const
    {
        std::vector<std::string> out;
        for (KELI* o : items)
            out.push_back(std::to_string(o->idInt()));
        return out;
    }
};

TEST_F(ThousandsSelected, SelectAllALassoAMoveCopyAndCutEachTakeEveryOne)
{
    start();
    sizeDesk(1260, 788);
    const std::vector<KELI*> many = placeMany();
    ASSERT_EQ(onNowDesk(ids(many)), kThousandsOnDesk);
    ZEVTableView* list = front()->selectionItemTableView();
    ASSERT_NE(list, nullptr);

    // Ctrl+A: all of them, and as many rows in the Objects list, all selected.
    key(Qt::Key_A, Qt::ControlModifier);
    pump();
    EXPECT_EQ(asSet(selected()), asSet(many));
    EXPECT_EQ(list->numberOfRows(), kThousandsOnDesk);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), kThousandsOnDesk);
    // Held as runs of rows: a range a row costs two persistent indexes a row, each moved at every
    // change of the list, and 20,000 of them held the window for minutes.
    EXPECT_LE(list->selectionModel()->selection().size(), 2);

    // A lasso over nothing leaves none; one over the whole desk takes them all, the last it
    // took on top and given the keyboard.
    const QPoint corner = at(3, 3);
    drag(corner, at(9, 9));
    EXPECT_TRUE(selected().empty());
    drag(corner, at(canvas()->width() - 3, canvas()->height() - 3));
    ASSERT_EQ(asSet(selected()), asSet(many));
    EXPECT_EQ(list->numberOfRows(), kThousandsOnDesk);
    std::vector<ZEVItemView*> views;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        views.push_back(dynamic_cast<ZEVItemView*>(v));
    const auto top = std::max_element(views.begin(), views.end(),
                                      [](ZEVItemView* a, ZEVItemView* b) { return a->zValue() < b->zValue(); });
    ASSERT_NE(*top, nullptr);
    EXPECT_EQ((*top)->item(), selected().back());
    std::set<double> depths;
    for (ZEVItemView* v : views)
        depths.insert(v->zValue());
    EXPECT_EQ(depths.size(), views.size()) << "each view at a depth of its own";

    // Dragged by one of them, all move by the same amount, in the store (give or take the unit
    // each stored place is rounded to).
    ZEVDeskClass* model = nowDesk()->deskClass();
    const std::vector<ZEVIconPosition> before = model->rectsCurseurForItems(many);
    ZEVItemView* grip = views.front();
    const QPoint from = onScreen(grip->itemImageView()->sceneBoundingRect());
    drag(from, from + QPoint(40, -30));
    advance(2.0);
    const std::vector<ZEVIconPosition> after = model->rectsCurseurForItems(many);
    ASSERT_EQ(after.size(), many.size());
    const double dx = after[0].x - before[0].x, dy = after[0].y - before[0].y;
    EXPECT_GT(dx, 0);
    EXPECT_GT(dy, 0) << "up the desk";
    int moved = 0;
    for (std::size_t i = 0; i < many.size(); ++i)
        moved += std::abs(after[i].x - before[i].x - dx) <= 1 && std::abs(after[i].y - before[i].y - dy) <= 1;
    EXPECT_EQ(moved, kThousandsOnDesk);
    EXPECT_EQ(asSet(selected()), asSet(many)) << "the move keeps the selection";

    // Copy: one record each on the clipboard.
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    pump();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    qsizetype leftOut = 0;
    const std::vector<ZEVItemPB> records =
        ZEVItemPB::unarchive(copied->data(QString::fromLatin1(kItemPasteboardType)), nullptr, &leftOut);
    EXPECT_EQ(leftOut, 0);
    std::set<KELId> recorded;
    for (const ZEVItemPB& r : records)
        recorded.insert(r.itemInt());
    EXPECT_EQ(recorded.size(), std::size_t(kThousandsOnDesk));

    // Cut: all leave the desk, none left behind.
    advance(2.0);
    key(Qt::Key_X, Qt::ControlModifier);
    advance(1.0);
    EXPECT_EQ(onNowDesk(ids(many)), 0);
}

} // namespace
} // namespace e2e
