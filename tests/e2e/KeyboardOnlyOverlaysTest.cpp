// What floats over the desk, used with the keyboard alone: the grid of documents being added keeps
// the keys it lends to a field opened over it, so that Esc still cancels it and Return still
// places it.

#include "tests/e2e/E2EFixture.h"

#include "app/space/KELSpaceAdd.h"
#include "desk/viewer/ZEVCollectViewer.h"
#include "front/ZEVFrontPanels.h"
#include "space/ZEVSpaceView.h"
#include "space/ZEVSpaceWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <string>

namespace e2e {
namespace {

class KeyboardOnlyOverlays : public E2EClosingPopups<> {
protected:
    ZEVCollectViewer& grid() { return collectViewerOf(*space()); }

    static std::string heldBy(QWidget* w)
    {
        return w ? std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() : "no widget";
    }

    // Two files added with Ctrl+N, their names typed into the panel and Return: the grid shows and
    // has the keys.
    void gridOfTwoByKeys()
    {
        QDir().mkpath(home + QStringLiteral("/added"));
        writeFile(home + QStringLiteral("/added/one.txt"), "1");
        writeFile(home + QStringLiteral("/added/two.txt"), "2");
        typed(Qt::Key_N, Qt::ControlModifier);
        ZEVFrontAddPanel* panel = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<ZEVFrontAddPanel*>(w); p && p->isVisible())
                    panel = p;
            return panel != nullptr;
        })) << "Ctrl+N opened no Add panel";
        panel->setDirectory(home + QStringLiteral("/added"));
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(pumpUntil([name] { return name->hasFocus(); })) << "the panel's keys start in its name field";
        QTest::keyClicks(name, QStringLiteral("\"one.txt\" \"two.txt\""));
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([this] { return grid().siShown(); })) << "no grid";
        // The panel gone, the window manager gives the Space window back its keys.
        window()->activateWindow();
        ASSERT_TRUE(pumpUntil([this] { return window()->isActiveWindow(); }));
        ASSERT_EQ(QApplication::focusWidget(), grid().scrollView()) << heldBy(QApplication::focusWidget());
    }

    // Ctrl+F typed over the grid: the search field shows and takes the keys.
    QLineEdit* searchOverTheGrid()
    {
        typed(Qt::Key_F, Qt::ControlModifier);
        QLineEdit* field = nullptr;
        pumpUntil([&] {
            field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return field && field->isVisible();
        });
        return field;
    }
};

// The search field opened over the grid and left with Escape, or its list left with Escape, gives
// the keys back to the grid, not to the desk under it: Esc then cancels the grid, Return places
// its files.
TEST_F(KeyboardOnlyOverlays, AFieldLeftOverTheAddedDocumentsGridGivesItsKeysBack)
{
    start();
    gridOfTwoByKeys();
    QLineEdit* field = searchOverTheGrid();
    ASSERT_NE(field, nullptr) << "Ctrl+F gave the keys to no field: " << heldBy(QApplication::focusWidget());
    ASSERT_TRUE(grid().siShown());
    QTest::keyClicks(field, QStringLiteral("on"));
    // At a person's pace: a key within moments of another edit is taken as ending that one.
    advance(0.5);
    typed(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([this] { return QApplication::focusWidget() == grid().scrollView(); }))
        << "Escape in the field left the keys with " << heldBy(QApplication::focusWidget());
    advance(0.5);
    typed(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([this] { return !grid().siShown(); })) << "Esc no longer cancels the grid";
    EXPECT_TRUE(placedObjectsOfType("file").empty()) << "a cancelled grid places nothing";
    EXPECT_EQ(QApplication::focusWidget(), window()->spaceView()->deskCanvas()) << "the grid gone, the keys are the desk's";

    // Once more, the field left with Tab for its list, and the list with Escape: the keys come to
    // the grid, and Return then places both files.
    gridOfTwoByKeys();
    field = searchOverTheGrid();
    ASSERT_NE(field, nullptr);
    advance(0.5);
    typed(Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([field] { return !field->hasFocus(); }));
    advance(0.5);
    typed(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([this] { return QApplication::focusWidget() == grid().scrollView(); }))
        << "Escape in the list left the keys with " << heldBy(QApplication::focusWidget());
    advance(0.5);
    typed(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([this] { return !grid().siShown(); })) << "Return no longer places the grid";
    ASSERT_TRUE(pumpUntil([this] { return placedObjectsOfType("file").size() == 2u; }))
        << placedObjectsOfType("file").size() << " files placed";
}

} // namespace
} // namespace e2e
