// Folders handed to the collect grid of the running program as a file panel may give them, with a
// closing slash when the person typed one: they keep their names, and stay one Object each.

#include "tests/e2e/E2EFixture.h"

#include "desk/viewer/ZEVCollectViewer.h"
#include "space/ZEVSpaceController.h"

#include <QDir>
#include <QLabel>
#include <QTest>

namespace e2e {
namespace {

class TypedFolderNames : public E2E {
protected:
    ZEVCollectViewer& grid()
    {
        if (!space()->collectViewer())
            space()->setCollectViewer(std::make_unique<ZEVCollectViewer>(*space()));
        return *dynamic_cast<ZEVCollectViewer*>(space()->collectViewer());
    }
    QWidget* shownGrid() const
    {
        for (QWidget* w : window()->findChildren<QWidget*>(QStringLiteral("ZEVCollectScrollView")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The grid shown with these paths at the middle of the desk; Return places it, as a person does.
    void addThroughTheGrid(const QStringList& paths)
    {
        const QPointF middle(window()->width() / 2.0, window()->height() / 2.0);
        ASSERT_TRUE(grid().startWithURLs(paths, space()->deskGeometry().spaceRatioDefaultSize(), middle));
        pump();
        QWidget* shown = shownGrid();
        ASSERT_NE(shown, nullptr) << "no grid on the desk";
        QStringList titles;
        for (QLabel* l : shown->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                titles << l->text();
        EXPECT_EQ(titles, QStringList{"papers"}) << "the grid's cell does not name the folder";
        QTest::keyClick(shown, Qt::Key_Return);
        advance(1.0);
        EXPECT_FALSE(grid().siShown()) << "Return did not place the grid";
    }
};

TEST_F(TypedFolderNames, AFolderWithAClosingSlashIsAddedUnderItsNameOnce)
{
    start();
    const QString papers = home + "/papers";
    ASSERT_TRUE(QDir().mkpath(papers));
    writeFile(papers + "/note.txt", "x");

    addThroughTheGrid({papers + "/"});
    const Rows placed = placedObjectsOfType("file");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.at(0, 1), "papers") << "the folder's Object has no name";

    // Added again without the slash: the same folder, the same Object.
    addThroughTheGrid({papers});
    EXPECT_EQ(placedObjectsOfType("file").size(), 1u) << "one folder became two Objects";
    EXPECT_EQ(liveObjectsTitled("").size(), 0u);
}

} // namespace
} // namespace e2e
