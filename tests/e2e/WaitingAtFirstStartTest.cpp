// Files that wait in the drop folder before the very first start become icons the user sees, in
// the row a file dropped later takes: the first start takes them before its window has a size.

#include "tests/e2e/E2EFixture.h"

#include "objects/view/ZEVItemImageView.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVConstants.h"

#include <QGraphicsView>
#include <QImage>

namespace e2e {
namespace {

class WaitingAtFirstStart : public E2E {
protected:
    // The stored X and Y of the Object's icon, in desk units (-1 where not exactly one is open).
    std::pair<double, double> storedPlace(KELId item) const
    {
        std::vector<double> out;
        for (KELId rel : {KELRELATION_ICON_RATIO_X, KELRELATION_ICON_RATIO_Y}) {
            const Rows r = sql(database(), "SELECT n.NUMBER FROM ZEVLETS l JOIN NUMBER n ON n.ZEVLET_ID = l.CHILD_ZEVLET "
                                           "WHERE l.RELATION = " + std::to_string(rel) + " AND l.PARENT_ZEVLET = " +
                                               std::to_string(item) + " AND l.DATE_OUT > 4e15");
            out.push_back(r.size() == 1 ? std::stod(r.at(0, 0)) : -1);
        }
        return {out[0], out[1]};
    }
    // Where the icon's picture lies in the canvas (Qt's y-down); empty without a view.
    QRect pictureOnCanvas(const QString& title) const
    {
        ZEVItemView* v = viewTitled(title);
        auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
        if (!v || !view)
            return {};
        return view->mapFromScene(v->itemImageView()->sceneBoundingRect()).boundingRect();
    }
    // Checks that the icon of that title lies whole on the visible desk and shows there: its
    // picture differs from the wallpaper beside it at the same height (the wallpaper's shading
    // runs from top to bottom).
    void expectSeen(const QString& title)
    {
        const QRect picture = pictureOnCanvas(title);
        ASSERT_FALSE(picture.isEmpty()) << title.toStdString() << " has no icon on the Now desk";
        EXPECT_TRUE(canvas()->rect().contains(picture))
            << title.toStdString() << " lies outside the desk: " << picture.x() << "," << picture.y() << " "
            << picture.width() << "x" << picture.height() << " in " << canvas()->width() << "x" << canvas()->height();
        const QImage shot = canvas()->grab().toImage();
        const QRect beside(canvas()->width() - picture.width() - 4, picture.y(), picture.width(), picture.height());
        EXPECT_GT(differingShare(shot.copy(picture), shot.copy(beside)), 0.05)
            << title.toStdString() << " is not seen on the desk";
    }
};

TEST_F(WaitingAtFirstStart, OneFileIsShownInTheRowOfLaterDropsAndStoredOnTheDesk)
{
    writeFile(home + "/Tallomer/notes.txt", "waiting before the first start");
    start();
    advance(1.5);
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u) << "the waiting file became no Object";
    EXPECT_EQ(files.at(0, 1), "notes.txt");
    expectSeen(QStringLiteral("notes.txt"));
    const auto [x, y] = storedPlace(std::stoull(files.at(0, 0)));
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 19200);
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 12000);

    // A file dropped once the window shows lies in the same row.
    writeFile(home + "/Tallomer/later.txt", "dropped with the window up");
    adapter()->receiveFilesForURL(home + "/Tallomer");
    advance(1.5);
    expectSeen(QStringLiteral("later.txt"));
    EXPECT_EQ(pictureOnCanvas(QStringLiteral("later.txt")).y(), pictureOnCanvas(QStringLiteral("notes.txt")).y());
    EXPECT_EQ(storedPlace(std::stoull(placedObjectsOfType("file").at(1, 0))).second, y);
}

TEST_F(WaitingAtFirstStart, SeveralFilesAreEachShownSideBySide)
{
    const QStringList names{"a plan.txt", "b list.txt", "c notes.txt", "d sums.csv"};
    for (const QString& name : names)
        writeFile(home + "/Tallomer/" + name, name.toUtf8());
    start();
    advance(1.5);
    ASSERT_EQ(placedObjectsOfType("file").size(), std::size_t(names.size()));
    int left = -1;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        expectSeen(name);
        const QRect picture = pictureOnCanvas(name);
        EXPECT_GT(picture.x(), left) << "not beside the one before";
        left = picture.right();
    }
}

} // namespace
} // namespace e2e
