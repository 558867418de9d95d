// A folder clicked in the Add Documents panel of the running program is chosen as a file is: the
// prompt counts it, the Search cursor goes to its date for the go-to kind of the panel's popup,
// and the folder, not a file clicked before it, is what the panel adds.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/viewer/ZEVCollectViewer.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontPanels.h"
#include "objects/view/ZEVItemView.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSelections.h"
#include "runtime/Clock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <utime.h>

#include <ctime>

namespace e2e {
namespace {

class AddDocumentsFolderChoice : public E2EWithSound<RecordingSound> {
protected:
    ZEVFrontAddPanel* shownAddPanel() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<ZEVFrontAddPanel*>(w); p && p->isVisible())
                return p;
        return nullptr;
    }
    static QAbstractItemView* shownFileList(QWidget* panel)
    {
        for (QAbstractItemView* v : panel->findChildren<QAbstractItemView*>())
            if (v->isVisible() &&
                (v->objectName() == QStringLiteral("listView") || v->objectName() == QStringLiteral("treeView")))
                return v;
        return nullptr;
    }
    static QModelIndex rowNamed(QAbstractItemView* list, const QString& name)
    {
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < list->model()->rowCount(root); ++r) {
            const QModelIndex i = list->model()->index(r, 0, root);
            if (i.data().toString() == name)
                return i;
        }
        return {};
    }
    void clickRow(QAbstractItemView* list, const QModelIndex& row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        // The panel follows its choice 0.1 s after the last change.
        advance(0.3);
    }
};

TEST_F(AddDocumentsFolderChoice, AFolderClickedIsCountedTakesTheSearchCursorToItsDateAndIsWhatIsAdded)
{
    start();
    const QString papers = home + "/papers";
    const QString old = papers + "/old";
    ASSERT_TRUE(QDir().mkpath(old));
    {
        QFile note(papers + "/note.txt");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("x");
    }
    // Ten days before the note: a folder last changed well out of the note's day.
    const std::time_t tenDaysAgo = std::time(nullptr) - 10 * 86400;
    const utimbuf times{tenDaysAgo, tenDaysAgo};
    ASSERT_EQ(::utime(QFile::encodeName(old).constData(), &times), 0);
    const KELDate folderDate = dateFromUnix(double(tenDaysAgo));

    key(Qt::Key_N, Qt::ControlModifier);
    pump();
    ZEVFrontAddPanel* panel = shownAddPanel();
    ASSERT_NE(panel, nullptr) << "Ctrl+N showed no Add Documents panel";
    // Go to: Now, then three rows down to Modified, chosen with the keys.
    QComboBox* goTo = panel->goToPopUp();
    goTo->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(goTo, Qt::Key_Down);
    advance(0.3);
    ASSERT_EQ(goTo->currentData().toLongLong(), 4) << "the popup is not on Modified";
    panel->setDirectory(papers);
    QAbstractItemView* list = shownFileList(panel);
    ASSERT_NE(list, nullptr);
    // The folder is read on a thread of its own.
    ASSERT_TRUE(advanceUntil([&] { return rowNamed(list, "old").isValid() && rowNamed(list, "note.txt").isValid(); },
                             0.05, 2.0))
        << "the list never showed the folder and the note";

    // The note first, then the folder: the folder is the one chosen.
    clickRow(list, rowNamed(list, "note.txt"));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Add 1 Object"));
    clickRow(list, rowNamed(list, "old"));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Add 1 Object"));
    KELICurseur* search = space()->searchCurseur();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(space()->actifCurseur(), search);
    EXPECT_NEAR(search->now(), folderDate, 2.0) << "the Search cursor is not at the folder's date";

    auto* box = panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    QPushButton* add = box->button(QDialogButtonBox::Open);
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    pump();
    EXPECT_EQ(shownAddPanel(), nullptr);
    auto* grid = dynamic_cast<ZEVCollectViewer*>(space()->collectViewer());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->siShown()) << "nothing went to the collect grid";
    EXPECT_EQ(grid->collectObjects(), QStringList{QFileInfo(old).absoluteFilePath()});
}

// The panel and the new-folder panel open beside the file of the one Object selected; with none
// selected, in the Documents.
TEST_F(AddDocumentsFolderChoice, ItAndNewFolderOpenBesideTheFileOfTheOneObjectSelected)
{
    start();
    ASSERT_TRUE(QDir().mkpath(home + "/Documents"));
    ASSERT_TRUE(QDir().mkpath(home + "/papers"));
    addHomeFiles({"papers/report.txt"});
    ZEVItemView* report = viewTitled(QStringLiteral("report.txt"));
    ASSERT_NE(report, nullptr);
    space()->selections().deselectAllIcons();
    space()->selections().selectIconForItem(report->item());
    advance(0.5);
    const auto openedIn = [&] {
        space()->frontViewer()->menuAddDocuments();
        pump();
        ZEVFrontAddPanel* panel = shownAddPanel();
        EXPECT_NE(panel, nullptr) << "no Add Documents panel";
        if (!panel)
            return std::string();
        const std::string in = QDir::cleanPath(panel->directory().absolutePath()).toStdString();
        panel->reject();
        advance(0.3);
        return in;
    };
    EXPECT_EQ(openedIn(), QDir::cleanPath(home + "/papers").toStdString());
    // New Folder… asks for the new folder's parent there too.
    const auto newFolderIn = [&] {
        chooseMenuItemTitled(KELMainMenu::kMenuObject, QString::fromUtf8("New Folder\u2026"));
        pump();
        ZEVFrontNewDirPanel* panel = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<ZEVFrontNewDirPanel*>(w); p && p->isVisible())
                panel = p;
        EXPECT_NE(panel, nullptr) << "no new-folder panel";
        if (!panel)
            return std::string();
        const std::string in = QDir::cleanPath(panel->directory().absolutePath()).toStdString();
        panel->reject();
        advance(0.5);
        return in;
    };
    EXPECT_EQ(newFolderIn(), QDir::cleanPath(home + "/papers").toStdString());
    space()->selections().deselectAllIcons();
    advance(0.5);
    EXPECT_EQ(openedIn(), QDir::cleanPath(home + "/Documents").toStdString());
    EXPECT_EQ(newFolderIn(), QDir::cleanPath(home + "/Documents").toStdString());
}

// What the panel adds starts under the pointer where the panel left it, not where the desk last
// saw it before the panel came up.
TEST_F(AddDocumentsFolderChoice, TheGridStartsUnderThePointerWhereThePanelLeftIt)
{
    start();
    const QString papers = home + "/papers";
    ASSERT_TRUE(QDir().mkpath(papers));
    {
        QFile note(papers + "/note.txt");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("x");
    }
    QWidget* viewport = window()->spaceView()->deskCanvas()->viewport();
    const QPoint corner(60, 60);
    QTest::mouseMove(viewport, corner);
    ASSERT_TRUE(pumpUntil([&] {
        const QPoint seen = viewport->mapFrom(
            window(), QPoint(int(space()->mouseLimitPoint().x()), window()->height() - int(space()->mouseLimitPoint().y())));
        return (seen - corner).manhattanLength() <= 2;
    })) << "the desk never saw the pointer";

    key(Qt::Key_N, Qt::ControlModifier);
    pump();
    ZEVFrontAddPanel* panel = shownAddPanel();
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(papers);
    QAbstractItemView* list = shownFileList(panel);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(advanceUntil([&] { return rowNamed(list, "note.txt").isValid(); }, 0.05, 2.0));
    clickRow(list, rowNamed(list, "note.txt"));
    // While the panel is up the pointer goes to the middle of the desk; the desk sees none of it.
    const QPoint middle = viewport->rect().center();
    QCursor::setPos(viewport->mapToGlobal(middle));
    auto* box = panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    box->button(QDialogButtonBox::Open)->click();
    pump();
    auto* grid = dynamic_cast<ZEVCollectViewer*>(space()->collectViewer());
    ASSERT_TRUE(grid && grid->siShown());
    QWidget* shown = viewport->findChild<QWidget*>(QStringLiteral("ZEVCollectScrollView"));
    ASSERT_NE(shown, nullptr);
    const QPoint centre = shown->mapTo(viewport, shown->rect().center());
    EXPECT_LE((centre - middle).manhattanLength(), 4)
        << "the grid is centred on (" << centre.x() << ", " << centre.y() << "), the pointer is at (" << middle.x()
        << ", " << middle.y() << ")";
}

} // namespace
} // namespace e2e
