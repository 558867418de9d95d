// Opening Objects in the running program: a double click opens an Object's file through the
// desktop's opener (caught here by URL handlers, so nothing is launched), a zip kept in the store
// is refused, a busy or missing file is told about or looked for, a broken link is repaired; the
// right button pops the Object's menu, whose Release closes the icon's link and whose Show
// Original calls the file manager on the program's session bus, or opens the folder without one.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/OpenedUrls.h"
#include "tests/e2e/support/RestSharedSteps.h"

#include "app/menu/KELMainMenu.h"
#include "app/space/ZEVItemViewerAppHost.h"
#include "app/widgets/ZEVFilePanel.h"
#include "desk/viewer/ZEVRetrieveItemPanel.h"
#include "desk/data/ZEVItemData.h"
#include "desk/pasteboard/ZEVItemPB.h"
#include "platform/AppId.h"
#include "desk/model/ZEVItemOptions.h"
#include "services/ZEVInspectorServices.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemMenu.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/desktop/Desktop.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpacePreview.h"
#include "widgets/ZEVPreviewWindow.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PipeRescue.h"
#include "platform/files/RecordFile.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SecondFileSystemMounted.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include <sys/stat.h>

namespace e2e {
namespace {

using UrlCatcher = OpenedUrls;

// A file manager on the program's session bus.
class FakeFileManager final : public QDBusVirtualObject {
public:
    // Answers introspection with an empty string: the fake describes no interface, and only the
    // calls it receives matter to the tests.
    QString introspect(const QString&) const override { return {}; }
    // Every incoming message is recorded, whatever its member, and gets an empty reply at once, so
    // the program's call completes instead of waiting out a timeout; returning true claims the
    // message as handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls.push_back(message);
        connection.send(message.createReply());
        return true;
    }
    // Kept in arrival order: the tests read calls[0], calls[1] and so on for the method's name and
    // its first argument, a list of file URLs.
    std::vector<QDBusMessage> calls;
};

// Routes file and http opens into catcher rather than a desktop opener, and clears any retriever a
// test installed once the test ends.
class OpeningObjects : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        // Both schemes are redirected before any test action, so an open that would launch an
        // application only adds an entry to catcher.urls through the catcher's "open" slot.
        for (const char* scheme : {"file", "http"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    void TearDown() override
    {
        // A test that fails between the right click and the menu choice can leave a popup open;
        // closing it before E2E::TearDown keeps it from catching the next test's clicks.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Undone here so no handler points at this fixture's catcher after the fixture is gone.
        for (const char* scheme : {"file", "http"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // An empty function clears a retriever whose lambda captures the finished test's locals by
        // reference.
        ZEVItemViewerAppHost::setRetriever({});
        E2E::TearDown();
    }

    // The first start's welcome is no concern here.
    void startQuietly()
    {
        start();
        // Cleared after start, so a test that counts alerts counts only those its own steps raise.
        alerts.clear();
    }
    // The desk canvas's viewport: every mouse position the helpers compute is in its coordinates.
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }
    // Desk y grows upward and widget y downward, so y is flipped against the viewport's height and
    // fractions are cut off by int: in a viewport 600 high, the desk point (40.7, 100) becomes the
    // widget point (40, 500).
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()), int(canvas()->height() - p.y())); }
    // The viewer for the space's current cursor; its item menu is the menu the right button pops
    // over an Object.
    ZEVItemViewer* viewer() const { return space()->itemViewerForCurseur(space()->nowCurseur()); }

    // The Objects selected with the pointer over none of them: a command then works on the
    // selection, not on an Object under the pointer.
    void selectWithThePointerAway(const std::vector<KELI*>& items)
    {
        // The pointer is parked at (-1000, -1000), far from any icon, before selecting, so a
        // command cannot take an Object under the pointer in place of the selection.
        space()->mouseMovedInLocation(QPointF(-1000, -1000));
        space()->selections().selectIconForItemSet(items, nullptr);
    }
    // A file of the user's, or of the store, given to the program; answers its view on the Now desk.
    ZEVItemView* place(const QString& path)
    {
        // Parent folders are made first, so nested paths such as home + "/papers/summary.txt" can
        // be written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // A symbolic link is left as it stands: writing through it would change its target, or
        // create a new one when the target is gone.
        if (!QFileInfo(path).isSymLink()) {
            QFile f(path);
            // Each placed file gets the same eight bytes; no test here depends on the content.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("contents");
        }
        addFiles({path}, 1.5);
        // On failure the helper records a non-fatal failure and gives null, so every caller checks
        // the result before using it.
        if (ZEVItemView* v = viewTitled(QFileInfo(path).fileName()))
            return v;
        ADD_FAILURE() << "no icon for " << path.toStdString();
        return nullptr;
    }
    void doubleClick(ZEVItemView* v)
    {
        // Through the window, as the system delivers them: two presses make the double click.
        const QPoint p = canvas()->mapTo(window(), at(v->imageFrame().center()));
        // Sent to the window's QWindow rather than to the canvas widget, so the presses take the
        // same route as real input; the canvas point is first mapped into window coordinates.
        QTest::mouseDClick(window()->windowHandle(), Qt::LeftButton, {}, p);
        // Lets the work queued by the click run before the caller checks catcher or alerts.
        pump();
    }
    // The right button on the view, then the menu's item of that title chosen with the mouse.
    void chooseFromMenu(ZEVItemView* v, const QString& title)
    {
        // The right button goes straight to the canvas widget, at the center of the icon's image
        // frame.
        QTest::mouseClick(canvas(), Qt::RightButton, {}, at(v->imageFrame().center()));
        auto* popup = shownPopupMenu();
        ASSERT_NE(popup, nullptr) << "no menu popped";
        ASSERT_NE(viewer()->itemMenu(), nullptr);
        // The desk and an Object each have a menu; matching the popup to the viewer's item menu
        // proves the click hit the icon.
        ASSERT_EQ(popup, viewer()->itemMenu()->menu()) << "the Object's menu, not the desk's";
        QAction* chosen = nullptr;
        // When several visible actions share the title the last one wins; hidden actions are
        // skipped because they have no place in the popup to click.
        for (QAction* a : popup->actions())
            if (a->text() == title && a->isVisible())
                chosen = a;
        ASSERT_NE(chosen, nullptr) << "no item " << title.toStdString();
        // A disabled action would take the click and do nothing; failing here names the title
        // rather than failing later on a missing result.
        ASSERT_TRUE(chosen->isEnabled()) << title.toStdString();
        // Chosen with a real click at the action's rectangle rather than trigger(), so the popup
        // closes and dispatches as it does for a user's choice.
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(chosen).center());
        pump();
    }

    // A fixture member, so it outlives the handler registrations made in SetUp until TearDown
    // removes them.
    UrlCatcher catcher;
};

TEST_F(OpeningObjects, ADoubleClickOpensTheFileThroughTheDesktopsOpener)
{
    startQuietly();
    ZEVItemView* v = place(home + "/notes.txt");
    ASSERT_NE(v, nullptr);
    doubleClick(v);
    // Exactly one URL reached the opener, the file's own local URL, and no alert was raised.
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(home + "/notes.txt"));
    EXPECT_TRUE(alerts.empty());
}

// In the Icons panel's list only the left button's double click opens the row's Object: the wheel
// button's and the side buttons' double clicks open nothing and pop no menu.
TEST_F(OpeningObjects, OnlyTheLeftButtonsDoubleClickOnAPanelRowOpensItsObject)
{
    startQuietly();
    ZEVItemView* v = place(home + "/leaf.txt");
    ASSERT_NE(v, nullptr);
    space()->selections().deselectAllIcons();
    chooseMenuItem(KELMainMenu::kMenuObject, kIcons);
    advance(1.0);
    // The panel is reached through the Icons viewer found by class name; a viewer missing or a
    // panel never built gives null down the chain, which the assertion below reports as the panel
    // not opening.
    auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
    ZEVInspectView* panel = icons ? icons->inspectViewIfBuilt() : nullptr;
    ZEVTableView* t = panel ? panel->inspectTableView() : nullptr;
    ASSERT_TRUE(t && t->isVisible()) << "the Icons panel did not open";
    // A negative row means the panel does not list the file's Object.
    const int row = rowOfItem(t, v->item());
    ASSERT_GE(row, 0) << "the Icons panel does not list the file";
    // The column identified as itemIcon holds the row's icon; the clicks go to its cell in the
    // file's row.
    const int titles = int(t->tableModel()->columnIdentifiers().indexOf(QStringLiteral("itemIcon")));
    ASSERT_GE(titles, 0);
    const QRect cell = t->visualRect(t->tableModel()->index(row, titles));
    // A cell scrolled out of the viewport would send the clicks to whatever is shown there
    // instead.
    ASSERT_TRUE(t->viewport()->rect().contains(cell.center()));

    // Each other button's double click is followed by half a second of advance, so an open or a
    // menu that comes late still shows before the checks.
    for (Qt::MouseButton b : {Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
        QTest::mouseDClick(t->viewport(), b, {}, cell.center());
        pump();
        advance(0.5);
        EXPECT_TRUE(catcher.urls.isEmpty()) << "button " << int(b) << " opened the file";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "button " << int(b) << " popped a menu";
    }
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    // Waited for rather than pumped a fixed number of times, since the row's open may be queued.
    ASSERT_TRUE(pumpUntil([&] { return !catcher.urls.isEmpty(); })) << "the left double click opened nothing";
    advance(0.5);
    // The extra half second before counting proves the double click opened the file once, not
    // twice.
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(home + "/leaf.txt"));
    EXPECT_TRUE(alerts.empty());
}

// A named pipe given to the program as a file opens through the desktop's opener like any other;
// telling whether it is a program never reads it (opened, it waits for a writer: the program hung).
TEST_F(OpeningObjects, AnObjectWhoseFileIsANamedPipeOpensWithoutThePipeBeingRead)
{
    startQuietly();
    const QString pipe = home + "/stream.txt";
    // mkfifo returns 0 on success; mode 0600 gives only the owner read and write.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Set up before the program is handed the pipe, so that an open of it can be told afterwards
    // through stop().
    tallomer::test::PipeRescue rescue({pipe});
    // Given through addFiles rather than place, because place opens the path for writing, and
    // opening a named pipe for writing blocks until a reader comes.
    addFiles({pipe}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("stream.txt"));
    ASSERT_NE(v, nullptr);
    doubleClick(v);
    EXPECT_FALSE(rescue.stop()) << "the named pipe was opened";
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(pipe));
}

TEST_F(OpeningObjects, AProgramOrLauncherRunsOnlyWhenTheUserSaysYes)
{
    startQuietly();
    const QString ranTool = home + "/ran-tool";
    // Placed first, and so written with place's plain contents; the script body has to be written
    // over them afterwards.
    ZEVItemView* tool = place(home + "/tool.sh");
    ASSERT_NE(tool, nullptr);
    {
        QFile f(home + "/tool.sh");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script only creates ranTool, so the file's existence is the proof that it ran.
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(ranTool).toUtf8());
    }
    // Owner read, write and execute only: the file is now a program, which the program asks about
    // before running.
    QFile::setPermissions(home + "/tool.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    doubleClick(tool);
    // No answer was set for this question; the checks below expect it to act as Cancel: nothing
    // handed to the opener and nothing run.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].buttons, (QStringList{"Yes", "Cancel"}));
    EXPECT_TRUE(catcher.urls.isEmpty()) << "Cancel runs nothing";
    EXPECT_FALSE(QFileInfo::exists(ranTool));
    // 0 picks the first listed button, Yes, for the question the next double click raises.
    alertAnswer = 0;
    doubleClick(tool);
    // Yes runs it, as the question said: the desktop's opener would show a script in an editor.
    ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo::exists(ranTool); })) << "the script never ran";
    EXPECT_TRUE(catcher.urls.isEmpty()) << "the program ran rather than being handed to the desktop";
    // Two alerts in all, one per double click; the run itself adds none.
    EXPECT_EQ(alerts.size(), 2u) << "no alert beyond the two questions";
}

TEST_F(OpeningObjects, ADesktopLauncherStartsTheProgramItsEntryNamesOnceTheUserSaysYes)
{
    // Launchers are started with gio here; without it on the PATH the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "no gio to start launchers with";
    startQuietly();
    const QString ranLauncher = home + "/ran-launcher";
    ZEVItemView* launcher = place(home + "/start.desktop");
    ASSERT_NE(launcher, nullptr);
    {
        QFile f(home + "/start.desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The Exec line only creates ranLauncher, so the file's appearance shows the entry's
        // program started.
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Start\nExec=touch %1\n").arg(ranLauncher).toUtf8());
    }
    // Yes is answered in advance, so the one question the launcher raises is accepted.
    alertAnswer = 0;
    doubleClick(launcher);
    ASSERT_EQ(alerts.size(), 1u);
    ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo::exists(ranLauncher); })) << "the launcher never started";
    EXPECT_TRUE(catcher.urls.isEmpty());
    EXPECT_EQ(alerts.size(), 1u) << "the launcher started without a complaint";
}

TEST_F(OpeningObjects, TheMainMenusOpenOpensEachSelectedObject)
{
    startQuietly();
    ZEVItemView* a = place(home + "/a.txt");
    ZEVItemView* b = place(home + "/b.txt");
    // c is placed but never selected, so it must not be among the opened files.
    place(home + "/c.txt");
    ASSERT_TRUE(a && b);
    space()->selections().selectIconForItemSet({a->item(), b->item()}, nullptr);
    pump();
    // The Object menu item tagged 1, the Open the test's name speaks of.
    chooseMenuItem(KELMainMenu::kMenuObject, 1);
    QStringList opened;
    for (const QUrl& u : catcher.urls)
        opened << u.toLocalFile();
    // Sorted, since the order in which the selected Objects open is not what is checked.
    opened.sort();
    EXPECT_EQ(opened, (QStringList{home + "/a.txt", home + "/b.txt"}));
}

TEST_F(OpeningObjects, OpenOverflyOpensTheObjectUnderThePointerAloneAndNothingOverTheEmptyDesk)
{
    startQuietly();
    ZEVItemView* a = place(home + "/a.txt");
    ZEVItemView* b = place(home + "/b.txt");
    ASSERT_TRUE(a && b);
    // Only a is selected, so an open of b can only come from the pointer.
    space()->selections().selectIconForItemSet({a->item()}, nullptr);
    pump();
    QAction* overfly = nullptr;
    // The action is found by its visible text in the main menu's Object menu.
    for (QAction* act : adapter()->mainMenu()->menuWithTag(KELMainMenu::kMenuObject)->actions())
        if (act->text() == "Open Overfly")
            overfly = act;
    ASSERT_NE(overfly, nullptr);
    ASSERT_TRUE(overfly->isEnabled());

    // The move goes to the canvas so the space knows which icon lies under the pointer before the
    // command is triggered.
    QTest::mouseMove(canvas(), at(b->imageFrame().center()));
    pump();
    overfly->trigger();
    pump();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), home + "/b.txt") << "the hovered Object, not the selected one";

    // A point near the viewport's corner, where the test expects no icon.
    QTest::mouseMove(canvas(), QPoint(3, 3));
    pump();
    overfly->trigger();
    pump();
    // The count stays at one from the earlier open.
    EXPECT_EQ(catcher.urls.size(), 1) << "nothing under the pointer: nothing opens";
}

TEST_F(OpeningObjects, InLinksModeOpenOpensBothEndsOfEachSelectedLinkOnce)
{
    startQuietly();
    ZEVItemView* a = place(home + "/a.txt");
    ZEVItemView* b = place(home + "/b.txt");
    ZEVItemView* c = place(home + "/c.txt");
    place(home + "/d.txt");
    ASSERT_TRUE(a && b && c);
    // Two links that share b: a to b, and b to c.
    ZEVItemPair ab(a->item(), b->item());
    ZEVItemPair bc(b->item(), c->item());
    // Switches the front viewer into links mode, so the selection and Open work on links rather
    // than icons.
    space()->frontViewer()->menuModeLink();
    space()->selections().selectLinkForLinkSet({&ab, &bc});
    pump();
    chooseMenuItem(KELMainMenu::kMenuObject, 1);
    // Cleared while ab and bc, handed to the selection by address, are still in scope.
    space()->selections().selectLinkForLinkSet({});
    QStringList opened;
    for (const QUrl& u : catcher.urls)
        opened << u.toLocalFile();
    opened.sort();
    // Three paths: b, an end of both links, is expected once.
    EXPECT_EQ(opened, (QStringList{home + "/a.txt", home + "/b.txt", home + "/c.txt"})) << "b, at two links, once";
}

TEST_F(OpeningObjects, TheFilterCommandMarksTheModesSelectionAndAgainClearsEveryMark)
{
    startQuietly();
    ZEVItemView* a = place(home + "/a.txt");
    ZEVItemView* b = place(home + "/b.txt");
    ZEVItemView* c = place(home + "/c.txt");
    ASSERT_TRUE(a && b && c);
    ZEVSelections& sel = space()->selections();
    // a and c are selected and b is not, with the pointer over no icon.
    selectWithThePointerAway({a->item(), c->item()});
    pump();
    // Tag 7, the Filter command of the test's name; choosing it a second time clears every mark.
    chooseMenuItem(KELMainMenu::kMenuObject, 7);
    EXPECT_TRUE(sel.isFilterSelectedForItem(a->item()));
    EXPECT_FALSE(sel.isFilterSelectedForItem(b->item()));
    EXPECT_TRUE(sel.isFilterSelectedForItem(c->item()));
    chooseMenuItem(KELMainMenu::kMenuObject, 7);
    EXPECT_TRUE(sel.selectedFilterItems().empty());
}

TEST_F(OpeningObjects, OpeningASelectionWhoseFilesAreGoneDeletesEachWhenAsked)
{
    startQuietly();
    ZEVItemView* a = place(home + "/old1.txt");
    ZEVItemView* b = place(home + "/old2.txt");
    ASSERT_TRUE(a && b);
    // The items are kept apart from the views, because deleting an Object takes its view away and
    // a or b may no longer be live afterwards.
    KELI* items[] = {a->item(), b->item()};
    space()->selections().selectIconForItemSet({items[0], items[1]}, nullptr);
    pump();
    // Both files are removed after selecting, so Open finds each missing and asks the retriever.
    QFile::remove(home + "/old1.txt");
    QFile::remove(home + "/old2.txt");
    std::vector<KELI*> asked;
    // Stands in for the retrieve dialog: records each Object asked about and answers Delete to
    // every question.
    ZEVItemViewerAppHost::setRetriever([&](KELI* o, QString*) {
        asked.push_back(o);
        return ZEVItemRetrieveDelete;
    });
    // Each deletion takes a view away while the others are still to open.
    chooseMenuItem(KELMainMenu::kMenuObject, 1);
    advance(0.5);
    // One question per missing Object: two.
    EXPECT_EQ(asked.size(), 2u);
    // No view on the Now desk still stands for either deleted Object.
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        EXPECT_TRUE(v->item() != items[0] && v->item() != items[1]);
}

TEST_F(OpeningObjects, AKeptMailMessageOpensItsFileAndAWebObjectItsAddress)
{
    startQuietly();
    // A local HTTP server answers /today with a small HTML page, so the web Object points at a
    // page that exists.
    tallomer::test::LocalHttpServer server;
    server.route("/today", {"<html>today</html>", {{"Content-Type", "text/html"}}});
    auto link = std::make_unique<QMimeData>();
    // A plain-text URL on the clipboard, pasted with Ctrl+V while the pointer is over the canvas.
    link->setText(server.url("/today").toString());
    QGuiApplication::clipboard()->setMimeData(link.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(200, 300)));
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.0);

    auto mail = std::make_unique<QMimeData>();
    // A minimal RFC 822 message whose Subject is Lunch; the opened file's expected name,
    // Lunch.eml, comes from that Subject.
    mail->setData("message/rfc822", "From: a@example.org\r\nSubject: Lunch\r\nMessage-ID: <l-1@example.org>\r\n\r\nHi.\r\n");
    QGuiApplication::clipboard()->setMimeData(mail.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(500, 300)));
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.0);

    ZEVItemView* web = nullptr;
    ZEVItemView* message = nullptr;
    // The two views are told apart by item type, http or message; one not found leaves its pointer
    // null and the assertion stops the test.
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet()) {
        if (v->itemType() == QLatin1String("http"))
            web = dynamic_cast<ZEVItemView*>(v);
        if (v->itemType() == QLatin1String("message"))
            message = dynamic_cast<ZEVItemView*>(v);
    }
    ASSERT_TRUE(web && message);
    // A web page opens on a single click.
    ASSERT_TRUE(siItemOption(web->item(), ZEVOPTION_OPEN_ON_CLICK));
    // A single press through the window, as in doubleClick, should open the page by itself.
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {},
                      canvas()->mapTo(window(), at(web->imageFrame().center())));
    pump();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], server.url("/today"));
    // Its first click opened it; the second of a double click does not open it again.
    doubleClick(web);
    // The double click takes the count from one to two, not three.
    ASSERT_EQ(catcher.urls.size(), 2) << "a double click opens a page once";
    doubleClick(message);
    ASSERT_EQ(catcher.urls.size(), 3);
    // The message opens as a local file rather than a web address.
    EXPECT_TRUE(catcher.urls[2].isLocalFile());
    EXPECT_EQ(QFileInfo(catcher.urls[2].toLocalFile()).fileName(), QStringLiteral("Lunch.eml"))
        << "the kept message, read from the Object's own record";
}

TEST_F(OpeningObjects, AZipKeptInTheStoreIsRefusedWithAnAlertAndOneElsewhereOpens)
{
    startQuietly();
    // place makes the store's kept folder and writes the zip there, so this Object's file lives
    // inside the store.
    ZEVItemView* kept = place(storeFolder() + "/kept/x.zip");
    ZEVItemView* mine = place(home + "/mine.zip");
    ASSERT_TRUE(kept && mine);
    doubleClick(mine);
    ASSERT_EQ(catcher.urls.size(), 1) << "an archive of the user's opens";
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(home + "/mine.zip"));
    // Cleared so the emptiness check below is about the kept zip alone.
    catcher.urls.clear();
    doubleClick(kept);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Opening \"x.zip\""));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Move the file before opening (Menu \"Object/Handle Objects/Move to…\")"));
    EXPECT_TRUE(catcher.urls.isEmpty()) << "nothing opened";
}

TEST_F(OpeningObjects, ABusyMissingFileIsToldAboutAndAMissingOneIsLookedForThenDeletedOrFound)
{
    startQuietly();
    // An icon whose file draft.txt is gone; the retriever steps below rely on it being marked not
    // found.
    ZEVItemView* v = lostFileIcon(QStringLiteral("draft.txt"));
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    // The numeric id is kept for the SQL check at the end, when the Object may already be deleted.
    const KELId id = item->idInt();

    // Both busy options are set at once; the text checked below is the one for downloading.
    addItemOption(item, ZEVOPTION_COPYING | ZEVOPTION_DOWNLOADING);
    doubleClick(v);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Error!"));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Cannot open an Object when downloading"));
    // Cleared so the next double click reaches the missing-file path rather than the busy refusal.
    clearItemOption(item, ZEVOPTION_COPYING | ZEVOPTION_DOWNLOADING);

    // Found again elsewhere: no longer marked missing, and it opens from there next time.
    const QString moved = home + "/found/draft.txt";
    QDir().mkpath(home + "/found");
    QFile f(moved);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    int asked = 0;
    // Stands in for the retrieve dialog: checks the Object is still marked not found while asked,
    // records the new path in the item data, hands it back and answers Select.
    ZEVItemViewerAppHost::setRetriever([&](KELI* o, QString* path) {
        ++asked;
        EXPECT_TRUE(siItemOption(o, ZEVOPTION_NOT_FOUND)) << "marked while the panel shows";
        ZEVItemData::Current().updateFilePathWithItem(o, moved);
        *path = moved;
        return ZEVItemRetrieveSelect;
    });
    doubleClick(v);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(siItemOption(item, ZEVOPTION_NOT_FOUND));
    // Selecting the found file does not open it; the next double click does, from the new path.
    EXPECT_TRUE(catcher.urls.isEmpty());
    doubleClick(v);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(moved));

    // Gone for good: Delete removes the Object from the store.
    ASSERT_TRUE(QFile::remove(moved));
    // Delete is now the answer to every question.
    ZEVItemViewerAppHost::setRetriever([](KELI*, QString*) { return ZEVItemRetrieveDelete; });
    doubleClick(v);
    advance(0.5);
    // A forgotten link keeps its row, dated never.
    EXPECT_TRUE(sql(database(), "SELECT 1 FROM ZEVLETS WHERE RELATION = 1000152 AND CHILD_ZEVLET = " +
                                    std::to_string(id) + " AND DATE_IN < 4503599627370496.0")
                    .empty())
        << "no icon link left";
    // And no view on the Now desk still stands for the Object.
    for (ZEVItemViewForDesks* other : nowDesk()->itemViewSet())
        EXPECT_NE(other->item(), item);
}

// The real retrieve dialog on a store that refuses the record: Select keeps the dialog and the
// typed path, and claims nothing found; once the record can be written the same Select takes.
TEST_F(OpeningObjects, ARetrievedPathThatCannotBeRecordedKeepsTheDialogAndTheObjectMissing)
{
    startQuietly();
    // Gone, and another file of the user's is where it is now.
    ZEVItemView* v = lostFileIcon(QStringLiteral("draft.txt"));
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    // The folder of file records, and this Object's record inside it, named by its id with a .file
    // suffix.
    const QString records = storeFolder() + "/local/zevData/2000018";
    const QString record = records + "/" + QString::number(item->idInt()) + ".file";
    const QString found = writeFile(home + "/found.txt", "contents");
    // Reads the path field back from the record on disk, or gives an empty string when the record
    // cannot be read; it shows what was really recorded.
    const auto recordedPath = [&] {
        const RecordRead read = readRecordFile(record);
        return read ? recordString(*read.fields, QStringLiteral("path")) : QString();
    };
    // Before any answer, the record still names the lost file.
    ASSERT_EQ(recordedPath(), home + "/draft.txt");

    bool answered = false;
    // The lambda runs once the modal retrieve panel is up, since the double click below blocks in
    // that panel's loop.
    whenModalPanelRuns<ZEVRetrieveItemPanel>(qApp, [&](ZEVRetrieveItemPanel* panel) {
        answered = true;
        // Ctrl+A selects the prefilled path, so the typed one replaces it.
        QTest::keyClick(panel->newPathTextField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(panel->newPathTextField(), found);
        {
            // The records folder is read-only only while this guard lives; the guard ends with the
            // block, before the second Select.
            tallomer::test::ReadOnlyFolder refused(records);
            EXPECT_TRUE(refused.ok()) << "no way to make " << records.toStdString() << " read-only";
            QTest::mouseClick(panel->selectButton(), Qt::LeftButton);
            // The failed write leaves the dialog up, shows the message, keeps the typed path and
            // hands back no URL.
            EXPECT_TRUE(panel->isVisible()) << "Select said the record was rewritten";
            EXPECT_FALSE(panel->messageTextField()->isHidden());
            EXPECT_EQ(panel->messageTextField()->text(), QStringLiteral("The new path could not be recorded"));
            EXPECT_EQ(panel->newPathTextField()->text(), found) << "what was typed stays";
            EXPECT_TRUE(panel->newFileURL().isEmpty());
        }
        // Outside the guard, the record still holds the old path and the Object is still marked
        // not found.
        EXPECT_EQ(recordedPath(), home + "/draft.txt");
        EXPECT_TRUE(siItemOption(item, ZEVOPTION_NOT_FOUND));
        // The same Select again, now that the folder can be written.
        QTest::mouseClick(panel->selectButton(), Qt::LeftButton);
    });
    // Blocks in the panel's modal loop until the lambda above has answered it.
    doubleClick(v);
    ASSERT_TRUE(answered);
    advance(0.1);
    // No modal widget is left once Select has taken.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(recordedPath(), found);
    EXPECT_FALSE(siItemOption(item, ZEVOPTION_NOT_FOUND));
    // The alert that the failed write raised earlier is still the first one.
    ASSERT_FALSE(alerts.empty()) << "the failed write is told";
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    // Cleared before checking that the next double click opens the found path.
    catcher.urls.clear();
    doubleClick(v);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(found));
}

// The retrieve dialog answered with keys alone: the keys start in the path to mend,
// Tab walks the buttons left to right as they stand, Escape cancels and changes nothing, and the
// path typed then taken with Return is recorded.
TEST_F(OpeningObjects, TheRetrieveDialogIsAnsweredWithKeysAlone)
{
    startQuietly();
    ZEVItemView* v = lostFileIcon();
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    // Same record layout as above; without a name the lost file is lost.txt, as the check after
    // Escape expects.
    const QString record =
        storeFolder() + "/local/zevData/2000018/" + QString::number(item->idInt()) + ".file";
    const QString found = writeFile(home + "/found.txt", "contents");
    const auto recordedPath = [&] {
        const RecordRead read = readRecordFile(record);
        return read ? recordString(*read.fields, QStringLiteral("path")) : QString();
    };
    // The panel is no QObject class of its own: found by its C++ type once it runs.
    const auto whenPanelRuns = [this](std::function<void(ZEVRetrieveItemPanel*)> act) {
        // A timer parented to the window polls every 5 ms from inside the modal loop; on the first
        // tick that sees the panel it stops and schedules its own deletion before acting, so act
        // runs once.
        auto* timer = new QTimer(window());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            if (auto* panel = dynamic_cast<ZEVRetrieveItemPanel*>(QApplication::activeModalWidget())) {
                timer->stop();
                // deleteLater rather than delete, because the timer is the sender whose slot is
                // still running.
                timer->deleteLater();
                act(panel);
            }
        });
        timer->start();
    };
    // What the keys met, read while the panel runs (it goes with its widgets once answered).
    bool ran = false;
    bool startsInTheNewPath = false;
    std::vector<bool> tabbedInOrder;
    whenPanelRuns([&](ZEVRetrieveItemPanel* panel) {
        ran = true;
        // Read before any key is sent, so it reflects where focus starts.
        startsInTheNewPath = panel->focusWidget() == panel->newPathTextField();
        // The order Tab is expected to take from the path field: Browse, Delete, Cancel, Select.
        const std::vector<QWidget*> expected = {panel->browseButton(), panel->deleteButton(), panel->cancelButton(),
                                                panel->selectButton()};
        for (QWidget* next : expected) {
            // Stops when nothing has focus, so no key goes to null; the missing steps then show as
            // a shorter vector in the check.
            if (!panel->focusWidget())
                break;
            QTest::keyClick(panel->focusWidget(), Qt::Key_Tab);
            // Each step records whether Tab landed on the expected button; four trues mean the
            // whole order held.
            tabbedInOrder.push_back(panel->focusWidget() == next);
        }
        // Escape goes to the focused widget, or to the panel itself when none has focus.
        QTest::keyClick(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_Escape);
        // Rejected only if Escape left it up, so a failure cannot leave the modal loop running and
        // hang the test.
        if (panel->isVisible())
            panel->reject();
    });
    doubleClick(v);
    ASSERT_TRUE(ran) << "no retrieve dialog for the missing file";
    EXPECT_TRUE(startsInTheNewPath) << "the keys do not start in the path to mend";
    // Four trues: every Tab step landed where expected.
    EXPECT_EQ(tabbedInOrder, std::vector<bool>(4, true)) << "Tab goes Browse, Delete, Cancel, Select";
    EXPECT_EQ(recordedPath(), home + "/lost.txt") << "Escape changed the record";
    EXPECT_TRUE(siItemOption(item, ZEVOPTION_NOT_FOUND));

    whenPanelRuns([&](ZEVRetrieveItemPanel* panel) {
        // The focused widget, expected to be the path field, or the panel itself.
        QWidget* field = panel->focusWidget() ? panel->focusWidget() : panel;
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, found);
        // Return should take Select; reject only if the panel stayed up, so the test cannot hang.
        QTest::keyClick(field, Qt::Key_Return);
        if (panel->isVisible())
            panel->reject();
    });
    doubleClick(v);
    advance(0.1);
    EXPECT_EQ(recordedPath(), found) << "Return did not take Select";
    EXPECT_FALSE(siItemOption(item, ZEVOPTION_NOT_FOUND));
}

TEST_F(OpeningObjects, ABrokenLinkIsOfferedForRepairAndOpensTheNewOriginal)
{
    startQuietly();
    const QString first = home + "/first.pdf";
    const QString second = home + "/second.pdf";
    // Two empty PDFs; the link first points at the first.
    for (const QString& p : {first, second}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString link = home + "/report.pdf";
    // QFile::link makes a symbolic link here; place then leaves it untouched because it is a link.
    ASSERT_TRUE(QFile::link(first, link));
    ZEVItemView* v = place(link);
    ASSERT_NE(v, nullptr);
    // Removing the target breaks the link while its icon stays on the desk.
    ASSERT_TRUE(QFile::remove(first));

    alertAnswer = 0; // "Fix Alias…"
    // Answers the panel asking for the new original with the second PDF, after checking its title.
    ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest& r) {
        EXPECT_EQ(r.title, QStringLiteral("Select New Original"));
        return second;
    });
    doubleClick(v);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].message, QStringLiteral("Do you want to fix alias?"));
    // The link itself is retargeted, and what opens is the link's own path, not its new target.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), second) << "the link now points at the new original";
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(link));
}

TEST_F(OpeningObjects, TheObjectsMenuReleasesItsIconInTheStore)
{
    startQuietly();
    ZEVItemView* v = place(home + "/letter.txt");
    ASSERT_NE(v, nullptr);
    const std::string id = std::to_string(v->item()->idInt());
    // Exactly one icon link after placing; column 1 of its row is read as a number and kept as
    // open.
    ASSERT_EQ(iconLinks(id).size(), 1u);
    const double open = std::stod(iconLinks(id).at(0, 1));
    // The clock moves on two seconds so the release time differs from the time the icon was
    // placed.
    advance(2);
    chooseFromMenu(v, QStringLiteral("Release Object"));
    advance(0.5);
    const Rows links = iconLinks(id);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_LT(std::stod(links.at(0, 1)), open) << "the icon's link is closed at the cursor";
    // The closing value lies no later than one second past the fixture clock's now.
    EXPECT_LE(std::stod(links.at(0, 1)), clock.now() + 1);
}

TEST_F(OpeningObjects, CopyPutsTheFileOnTheClipboardAndCutInLinksModeStillReleasesTheIcon)
{
    startQuietly();
    ZEVItemView* v = place(home + "/plan.txt");
    ASSERT_NE(v, nullptr);
    const std::string id = std::to_string(v->item()->idInt());
    const double open = std::stod(iconLinks(id).at(0, 1));
    chooseFromMenu(v, QStringLiteral("Copy"));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // Copy puts the file's local URL, alone, on the clipboard.
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(home + "/plan.txt")});
    EXPECT_EQ(std::stod(iconLinks(id).at(0, 1)), open) << "Copy releases nothing";

    // In links mode Cut still puts the file on the clipboard and closes the icon's link, as
    // Release does.
    space()->frontViewer()->menuModeLink();
    pump();
    advance(2);
    chooseFromMenu(v, QStringLiteral("Cut"));
    advance(0.5);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(home + "/plan.txt")});
    EXPECT_LT(std::stod(iconLinks(id).at(0, 1)), open) << "the icon, not the links, is released";
}

TEST_F(OpeningObjects, MoveToFromTheMenuMovesTheFileIntoTheChosenFolderAndTheIconStays)
{
    startQuietly();
    ZEVItemView* v = place(home + "/budget.txt");
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();
    const std::string id = std::to_string(item->idInt());
    const double open = std::stod(iconLinks(id).at(0, 1));
    QDir().mkpath(home + "/archive");
    // Checks that a folder is asked for and answers with the archive folder made just above.
    ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest& r) {
        EXPECT_EQ(r.kind, ZEVFilePanelRequest::Kind::Folder);
        return home + "/archive";
    });
    QTest::mouseClick(canvas(), Qt::RightButton, {}, at(v->imageFrame().center()));
    pump();
    // The Move To action is taken from the item menu by its slot and triggered directly, after the
    // right click has built the menu.
    QAction* moveTo = viewer()->itemMenu()->action(ZEVItemMenuSlot::MoveTo);
    ASSERT_TRUE(moveTo->isEnabled());
    moveTo->trigger();
    // The move runs as a transfer; every transfer is waited for before the disk is checked.
    ZEVFrontClass::shared()->waitForTransfers();
    pump();
    advance(0.5);
    EXPECT_FALSE(QFile::exists(home + "/budget.txt"));
    EXPECT_TRUE(QFile::exists(home + "/archive/budget.txt"));
    // The item data's file URL now names the moved file.
    EXPECT_EQ(ZEVItemData::Current().fileUrlForItem(item), home + "/archive/budget.txt") << "the record follows";
    EXPECT_EQ(std::stod(iconLinks(id).at(0, 1)), open) << "the icon stays on the desk";
}

TEST_F(OpeningObjects, ShowOriginalOfAMissingFileSaysYesOnlyWhenTheFileWasFoundAgain)
{
    startQuietly();
    ZEVItemView* v = lostFileIcon();
    ASSERT_NE(v, nullptr);
    KELI* item = v->item();

    // Moving marks the Object busy, so Show Original refuses it with one alert and returns false.
    addItemOption(item, ZEVOPTION_MOVING);
    EXPECT_FALSE(viewer()->userShowOriginalForItem(item));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Cannot Show Original when moving"));
    clearItemOption(item, ZEVOPTION_MOVING);

    int answer = ZEVItemRetrieveCancel;
    QString found;
    // Stands in for the retrieve panel; answer and found are changed between calls to drive each
    // branch.
    ZEVItemViewerAppHost::setRetriever([&](KELI* which, QString* path) {
        // As the retrieve panel does: a chosen file becomes the record's.
        *path = found;
        if (answer == ZEVItemRetrieveSelect && !found.isEmpty())
            ZEVItemData::Current().updateFilePathWithItem(which, found);
        return answer;
    });
    EXPECT_FALSE(viewer()->userShowOriginalForItem(item)) << "Cancel";
    EXPECT_TRUE(siItemOption(item, ZEVOPTION_NOT_FOUND));
    // 7 is none of the panel's answers; Show Original still returns false.
    answer = 7;
    EXPECT_FALSE(viewer()->userShowOriginalForItem(item)) << "an answer the panel never gives";
    answer = ZEVItemRetrieveSelect;
    // Select with an empty found path returns false and writes an error line to the log.
    EXPECT_FALSE(viewer()->userShowOriginalForItem(item)) << "Select without a file";
    EXPECT_TRUE(log.contains("userShowOriginalForItem: ERROR"));
    // The panel found the file where the user had moved it.
    found = home + "/moved/lost.txt";
    {
        ASSERT_TRUE(QDir().mkpath(home + "/moved"));
        QFile moved(found);
        ASSERT_TRUE(moved.open(QIODevice::WriteOnly));
    }
    // With the file at found, Select records it and the call returns true; nothing goes to the
    // opener, since the panel found the file itself.
    EXPECT_TRUE(viewer()->userShowOriginalForItem(item));
    EXPECT_FALSE(siItemOption(item, ZEVOPTION_NOT_FOUND));
    EXPECT_TRUE(catcher.urls.isEmpty()) << "nothing revealed: the panel found it";
}

TEST_F(OpeningObjects, ShowOriginalAndGetInfoCallTheFileManagerOnTheBusAndWithoutOneTheFolderOpens)
{
    startQuietly();
    ZEVItemView* v = place(home + "/papers/summary.txt");
    ASSERT_NE(v, nullptr);

    // No file manager on the bus yet: the folder opens.
    chooseFromMenu(v, QStringLiteral("Show Original"));
    // The bus answers from its own thread: waited for, not counted in turns.
    EXPECT_TRUE(pumpUntil([&] { return !catcher.urls.isEmpty(); }));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(home + "/papers"));

    // A second connection to the test bus, under its own name, plays the file manager: claiming
    // the desktop's service name and object path makes the program's calls reach manager.
    QDBusConnection fm = QDBusConnection::connectToBus(bus.address(), QStringLiteral("e2e-file-manager"));
    FakeFileManager manager;
    ASSERT_TRUE(fm.registerService(QString::fromLatin1(SystemDesktop::kService)));
    ASSERT_TRUE(fm.registerVirtualObject(QString::fromLatin1(SystemDesktop::kPath), &manager));
    chooseFromMenu(v, QStringLiteral("Show Original"));
    EXPECT_TRUE(pumpUntil([&] { return !manager.calls.empty(); }));
    ASSERT_EQ(manager.calls.size(), 1u);
    EXPECT_EQ(manager.calls[0].member(), QStringLiteral("ShowItems"));
    EXPECT_EQ(manager.calls[0].arguments().value(0).toStringList(),
              QStringList{QUrl::fromLocalFile(home + "/papers/summary.txt").toString(QUrl::FullyEncoded)});
    pump();
    // The count stays at one: with a file manager on the bus the folder is not opened.
    EXPECT_EQ(catcher.urls.size(), 1) << "no folder opened this time";
    chooseFromMenu(v, QStringLiteral("Get Info"));
    EXPECT_TRUE(pumpUntil([&] { return manager.calls.size() >= 2; }));
    ASSERT_EQ(manager.calls.size(), 2u);
    EXPECT_EQ(manager.calls[1].member(), QStringLiteral("ShowItemProperties"));

    // The main menu's Get Info, with the pointer over no Object: each selected file's properties,
    // asked for in one call.
    ZEVItemView* w = place(home + "/papers/notes.txt");
    ASSERT_NE(w, nullptr);
    selectWithThePointerAway({v->item(), w->item()});
    pump();
    // Tag 522, the main menu's Get Info; both selected files are expected in a single call.
    chooseMenuItem(KELMainMenu::kMenuObject, 522);
    EXPECT_TRUE(pumpUntil([&] { return manager.calls.size() >= 3; }));
    pump();
    ASSERT_EQ(manager.calls.size(), 3u);
    EXPECT_EQ(manager.calls[2].member(), QStringLiteral("ShowItemProperties"));
    QStringList shown = manager.calls[2].arguments().value(0).toStringList();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QUrl::fromLocalFile(home + "/papers/notes.txt").toString(QUrl::FullyEncoded),
                                  QUrl::fromLocalFile(home + "/papers/summary.txt").toString(QUrl::FullyEncoded)}));
    // Unregistered before manager, a local, is destroyed at the end of the test, so the connection
    // cannot dispatch to it afterwards.
    fm.unregisterObject(QString::fromLatin1(SystemDesktop::kPath));
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-file-manager"));
}

// Get Info on files of which one is gone: with no file manager it said the missing one in one
// alert and the others in a second; one alert now names both and says why for each. With a file
// manager, the others' properties show and the missing one alone is told, once.
TEST_F(OpeningObjects, GetInfoOnFilesSomeOfThemGoneIsOneAlertSayingWhatIsMissingAndWhatCannotBeShown)
{
    startQuietly();
    ZEVItemView* gone = place(home + "/papers/gone.txt");
    ZEVItemView* a = place(home + "/papers/a.txt");
    ZEVItemView* b = place(home + "/papers/b.txt");
    ASSERT_TRUE(gone && a && b);
    ASSERT_TRUE(QFile::remove(home + "/papers/gone.txt"));
    selectWithThePointerAway({gone->item(), a->item(), b->item()});
    pump();
    // The bus answers one connection's calls in order: once it answered one made now, every
    // answer to what the program asked before has come, and a pump hands them over.
    const auto allAnswered = [this] {
        // GetId is answered by the bus daemon itself, so it needs no file manager on the bus.
        QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
        // A blocking call on the test bus's connection; a reply of any other type fails the check.
        EXPECT_EQ(bus.connection().call(ping).type(), QDBusMessage::ReplyMessage);
        pump();
    };

    chooseMenuItem(KELMainMenu::kMenuObject, 522);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    allAnswered();
    ASSERT_EQ(alerts.size(), 1u) << "one act, one alert";
    // One alert names gone.txt and counts the two other files, whose information also could not be
    // shown.
    EXPECT_EQ(alerts[0].message,
              QStringLiteral("The information of \u201cgone.txt\u201d and 2 other files cannot be shown."));
    EXPECT_TRUE(alerts[0].informative.startsWith(QStringLiteral("\u201cgone.txt\u201d is no longer where it was")))
        << alerts[0].informative.toStdString();
    EXPECT_TRUE(alerts[0].informative.contains("No file manager")) << alerts[0].informative.toStdString();
    // a keeps no not-found mark: only the file that is really gone is marked.
    EXPECT_FALSE(siItemOption(a->item(), ZEVOPTION_NOT_FOUND));

    QDBusConnection fm = QDBusConnection::connectToBus(bus.address(), QStringLiteral("e2e-file-manager"));
    FakeFileManager manager;
    ASSERT_TRUE(fm.registerService(QString::fromLatin1(SystemDesktop::kService)));
    ASSERT_TRUE(fm.registerVirtualObject(QString::fromLatin1(SystemDesktop::kPath), &manager));
    // Cleared so the second run's alerts are counted afresh.
    alerts.clear();
    chooseMenuItem(KELMainMenu::kMenuObject, 522);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "the missing file was not told";
    allAnswered();
    // One call to the file manager, listing a and b and leaving out the missing file.
    ASSERT_EQ(manager.calls.size(), 1u);
    QStringList asked = manager.calls[0].arguments().value(0).toStringList();
    asked.sort();
    EXPECT_EQ(asked, (QStringList{QUrl::fromLocalFile(home + "/papers/a.txt").toString(QUrl::FullyEncoded),
                                  QUrl::fromLocalFile(home + "/papers/b.txt").toString(QUrl::FullyEncoded)}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("The information of \u201cgone.txt\u201d cannot be shown."));
    EXPECT_TRUE(alerts[0].informative.startsWith("Its file is no longer where it was"))
        << alerts[0].informative.toStdString();
    fm.unregisterObject(QString::fromLatin1(SystemDesktop::kPath));
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-file-manager"));
}

TEST_F(OpeningObjects, TheObjectMenusQuickLookPreviewsThatObjectAlone)
{
    startQuietly();
    ZEVItemView* a = place(home + "/docs/a.txt");
    ZEVItemView* b = place(home + "/docs/b.txt");
    ASSERT_TRUE(a && b);
    // Both are selected, so the preview's title shows whether it follows the menu's Object or the
    // selection.
    space()->selections().selectIconForItemSet({a->item(), b->item()}, nullptr);
    pump();

    chooseFromMenu(b, "Quick Look");
    ASSERT_TRUE(window()->siPreviewPanelVisible()) << "the Object's menu opens the preview";
    // The same preview window serves both choices; only its title changes on the second Quick
    // Look.
    ZEVPreviewWindow* w = window()->preview().window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "b.txt") << "the Object the menu was opened on, not the selection";

    chooseFromMenu(a, "Quick Look");
    EXPECT_TRUE(window()->siPreviewPanelVisible());
    EXPECT_EQ(w->windowTitle(), "a.txt") << "the shown preview follows the next Object's menu";
}

// A saved place of a Channel this Space does not have (copied from another store, say) lands on
// the desk; opening it says why the desk stays where it is instead of doing nothing.
TEST_F(OpeningObjects, ASavedPlaceTheSpaceCannotGoToSaysWhy)
{
    // start rather than startQuietly: alerts are cleared later, just before the double click.
    start();
    ZEVItemPB place;
    // The uid names channel 2999999, which the alert below expects to be no Channel of the Space.
    place.setItemUid(QStringLiteral("zevp://local/2999999?c=now&m=0&con=0.0&coi=-60.0&roi=-3600.0&roo=600.0"));
    place.setItemTitle(QStringLiteral("Elsewhere"));
    place.setItemType(QStringLiteral("zevp"));
    auto data = std::make_unique<QMimeData>();
    // The place is archived under the program's own pasteboard type, so pasting makes a
    // saved-place Object.
    data->setData(kItemPasteboardType, ZEVItemPB::archive({place}));
    QGuiApplication::clipboard()->setMimeData(data.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(300, 300)));
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.0);
    ASSERT_EQ(placedObjectsOfType("zevp").size(), 1u);
    ZEVItemView* view = viewTitled(QStringLiteral("Elsewhere"));
    ASSERT_NE(view, nullptr);
    // The current channel is kept to prove that opening the place leaves it unchanged.
    const KELId channel = space()->currentChannelInt();

    alerts.clear();
    doubleClickPicture(view);
    advance(0.5);
    ASSERT_EQ(alerts.size(), 1u) << "the refused place is told once";
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cElsewhere\u201d could not be opened."));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Tallomer cannot go there: 2999999 is not a Channel of the Space."));
    EXPECT_EQ(space()->currentChannelInt(), channel);
}

// A kept mail message or saved place is known by its record in the store alone: with the record
// cut short or gone, opening it says so rather than only beeping.
TEST_F(OpeningObjects, AMailOrSavedPlaceWhoseRecordIsDamagedOrGoneSaysWhyItCannotOpen)
{
    startQuietly();
    auto mail = std::make_unique<QMimeData>();
    mail->setData("message/rfc822", "From: a@example.org\r\nSubject: Lunch\r\nMessage-ID: <l-2@example.org>\r\n\r\nHi.\r\n");
    QGuiApplication::clipboard()->setMimeData(mail.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(200, 300)));
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.0);
    ZEVItemPB place;
    place.setItemUid(QStringLiteral("zevp://local/2000018?c=now&m=0&con=0.0&coi=-60.0&roi=-3600.0&roo=600.0"));
    place.setItemTitle(QStringLiteral("Monday"));
    place.setItemType(QStringLiteral("zevp"));
    auto data = std::make_unique<QMimeData>();
    data->setData(kItemPasteboardType, ZEVItemPB::archive({place}));
    QGuiApplication::clipboard()->setMimeData(data.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(500, 300)));
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.0);
    ZEVItemView* message = viewTitled(QStringLiteral("Lunch"));
    ZEVItemView* saved = viewTitled(QStringLiteral("Monday"));
    ASSERT_TRUE(message && saved);
    // The current channel's records folder; messages are recorded as id.message and saved places
    // as id.zevp.
    const QString records = storeFolder() + QStringLiteral("/local/zevData/%1/").arg(space()->currentChannelInt());
    const QString messageRecord = records + QStringLiteral("%1.message").arg(message->item()->idInt());
    const QString savedRecord = records + QStringLiteral("%1.zevp").arg(saved->item()->idInt());
    ASSERT_TRUE(QFileInfo::exists(messageRecord) && QFileInfo::exists(savedRecord));

    // Cut short, as a crash in the middle of a copy leaves it.
    QFile cut(messageRecord);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // Only the record's first 20 bytes are kept.
    ASSERT_TRUE(cut.resize(20));
    cut.close();
    alerts.clear();
    doubleClick(message);
    EXPECT_TRUE(catcher.urls.isEmpty()) << "nothing is opened in its place";
    ASSERT_EQ(alerts.size(), 1u) << "the damaged record is told";
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cLunch\u201d could not be opened."));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Tallomer's record of what it stands for is damaged: it was cut "
                                                    "short or changed since it was written."));

    // The saved place's record is removed entirely.
    ASSERT_TRUE(QFile::remove(savedRecord));
    const KELId channel = space()->currentChannelInt();
    alerts.clear();
    doubleClickPicture(saved);
    advance(0.5);
    ASSERT_EQ(alerts.size(), 1u) << "the missing record is told";
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cMonday\u201d could not be opened."));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Tallomer's record of what it stands for is missing from the store."));
    EXPECT_EQ(space()->currentChannelInt(), channel);

    // A web link whose page never came has its address in its record alone.
    auto link = std::make_unique<QMimeData>();
    // An address whose page the test does not expect to arrive, so the Object has its address in
    // its record alone.
    link->setText(QStringLiteral("http://127.0.0.1:9/gone.html"));
    QGuiApplication::clipboard()->setMimeData(link.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(350, 150)));
    key(Qt::Key_V, Qt::ControlModifier);
    ZEVItemView* web = nullptr;
    // Waits until the view exists and its downloading mark has cleared, so its record is written
    // before it is removed.
    ASSERT_TRUE(pumpUntil([&] {
        web = viewTitled(QStringLiteral("gone.html"));
        return web && !siItemOption(web->item(), ZEVOPTION_DOWNLOADING);
    }));
    // The .http record, the only place the address is kept.
    ASSERT_TRUE(QFile::remove(records + QStringLiteral("%1.http").arg(web->item()->idInt())));
    alerts.clear();
    doubleClick(web);
    // Nothing is handed to the opener when the address is missing.
    EXPECT_TRUE(catcher.urls.isEmpty());
    ASSERT_EQ(alerts.size(), 1u) << "the missing address is told once";
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cgone.html\u201d could not be opened."));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Tallomer's record of what it stands for is missing from the store."));
}

} // namespace
} // namespace e2e

