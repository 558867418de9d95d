// Odd names and finds in the running program: a file name holding a line break is drawn on one
// line everywhere while the store keeps it exact, file addresses without a path are told as
// given, titles are found whatever their accents' composition, and the retrieve dialog's Browse
// tells of a name that names nothing.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/support/RestSharedSteps.h"

#include "app/menu/KELMainMenu.h"
#include "desk/viewer/ZEVRetrieveItemPanel.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemTitleView.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"
#include "tests/support/ModalDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace e2e {
namespace {

class LeftoverNames : public E2E {
protected:
    ZEVFrontViewer* front() const { return space() ? dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()) : nullptr; }
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()), int(canvas()->height() - p.y())); }
    void doubleClick(ZEVItemView* v)
    {
        const QPoint p = canvas()->mapTo(window(), at(v->imageFrame().center()));
        QTest::mouseDClick(window()->windowHandle(), Qt::LeftButton, {}, p);
        pump();
    }
    static std::vector<KELI*> sorted(std::vector<KELI*> v) { return sortedItems(std::move(v)); }
};

TEST_F(LeftoverNames, ANameWithALineBreakIsDrawnOnOneLineAndKeptExact)
{
    start();
    alerts.clear();
    const QString name = QStringLiteral("two\nlines\t\u0001.txt");
    addFiles({writeFile(home + "/" + name, "two")}, 2.0);
    const Rows placed = placedObjectsOfType("file");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.at(0, 1), name.toStdString()) << "the store keeps the name as it is";
    ZEVItemView* v = viewTitled(name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->titleView()->text(), QStringLiteral("two lines \ufffd.txt"));

    // The Front list of the selection shows the same line.
    space()->selections().selectIconForItemSet({v->item()}, nullptr);
    pump();
    ZEVTableView* list = front()->selectionItemTableView();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()
                  ->data(list->model()->index(0, ZEVFrontClass::itemColumns().indexOf("title")), Qt::DisplayRole)
                  .toString(),
              QStringLiteral("two lines \ufffd.txt"));

    // The title edited and left as it was keeps the name: nothing is renamed.
    ASSERT_TRUE(v->editTitle());
    QLineEdit* editor = v->titleEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), name);
    QTest::keyClick(editor, Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(placedObjectsOfType("file").at(0, 1), name.toStdString());
    EXPECT_EQ(v->itemTitle(), name);
    EXPECT_EQ(v->titleView()->text(), QStringLiteral("two lines \ufffd.txt"));
    for (const ZEVAlertRequest& a : alerts)
        ADD_FAILURE() << a.message.toStdString() << " " << a.informative.toStdString();
}

TEST_F(LeftoverNames, AFileAddressWithoutAPathIsToldAsGiven)
{
    start();
    alerts.clear();
    EXPECT_EQ(secondStart({QStringLiteral("file:")}), 0);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 2.0));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cfile:\u201d could not be opened."));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("This file address has no path, so it names no file or folder."));

    // Several at once, by the bus as by a second start: each named in the list.
    alerts.clear();
    EXPECT_EQ(secondStart({QStringLiteral("file://"), QStringLiteral("FILE:?x")}), 0);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 2.0));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].informative.split(u'\n'),
              (QStringList{QStringLiteral("\u201cfile://\u201d: This file address has no path, so it names no file "
                                          "or folder."),
                           QStringLiteral("\u201cFILE:?x\u201d: This file address has no path, so it names no file "
                                          "or folder.")}));
    EXPECT_TRUE(placedObjectsOfType("file").empty());
}

TEST_F(LeftoverNames, FindTextInChannelsFindsATitleWhateverItsAccentsComposition)
{
    start();
    alerts.clear();
    const QString composed = QStringLiteral("caf\u00e9.txt");
    const QString decomposed = QStringLiteral("CAFE\u0301.txt");
    addHomeFiles({composed, decomposed, QStringLiteral("cafe.txt")});
    const std::vector<KELI*> items = itemsTitled({composed, decomposed});
    ASSERT_EQ(items.size(), 2u);
    ZEVSelections& sel = space()->selections();
    sel.selectIconForItemSet({items[0]}, nullptr);
    pump();
    chooseMenuItem(KELMainMenu::kMenuObject, 37);
    EXPECT_EQ(sorted(sel.selectedIconItems()), sorted(items)) << "the accent stored as a mark is the same text";
}

TEST_F(LeftoverNames, RetrieveBrowseTellsANameThatNamesNothingAndStays)
{
    start();
    alerts.clear();
    ZEVItemView* v = lostFileIcon();
    ASSERT_NE(v, nullptr);
    const QString found = writeFile(home + "/found.txt", "found");

    // Inside the retrieve dialog, Browse runs a file dialog of its own: a name typed that names
    // nothing is told and the file dialog stays; the one typed next is taken into the path field.
    bool ran = false;
    std::size_t toldWhileUp = 0;
    bool stayed = false;
    QString fieldAfter;
    whenModalPanelRuns<ZEVRetrieveItemPanel>(window(), [&](ZEVRetrieveItemPanel* panel) {
        ran = true;
        tallomer::test::whenModalRuns<QFileDialog>(panel, [&](QFileDialog* browse) {
            auto* typed = browse->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!typed)
                return browse->reject();
            const std::size_t before = alerts.size();
            typed->setText(home + "/gone.txt");
            static_cast<QDialog*>(browse)->accept();
            toldWhileUp = alerts.size() - before;
            stayed = browse->isVisible();
            typed->setText(found);
            static_cast<QDialog*>(browse)->accept();
            if (browse->isVisible())
                browse->reject();
        });
        panel->browseButton()->click();
        fieldAfter = panel->newPathTextField()->text();
        panel->reject();
    });
    doubleClick(v);
    ASSERT_TRUE(ran) << "no retrieve dialog for the missing file";
    EXPECT_EQ(toldWhileUp, 1u);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.front().message, QStringLiteral("\"gone.txt\" cannot be found."));
    EXPECT_TRUE(stayed) << "the file dialog closed on a name that names nothing";
    EXPECT_EQ(fieldAfter, found);
}

} // namespace
} // namespace e2e
