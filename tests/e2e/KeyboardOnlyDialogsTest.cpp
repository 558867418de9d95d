// The keyboard-only person at the Channels list and in the whole-store dialogs: the list's arrows
// step from the row the user sees, whatever moved the selection or reloaded the rows, and the
// desk's own keys still answer while the list has the keys.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontGoToPanel.h"
#include "front/ZEVFrontToolButtons.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "space/ZEVConstants.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <string>
#include <vector>

namespace e2e {
namespace {

class KeyboardOnlyChannelList : public E2EClosingPopups<> {
protected:
    KELMainMenu* mainMenu() const { return adapter()->mainMenu(); }
    ZEVFrontViewer* front() const { return dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()); }
    ZEVChannelViewer* channels() const { return dynamic_cast<ZEVChannelViewer*>(space()->channelViewer()); }
    std::string keysAt() const
    {
        QWidget* w = window()->focusWidget();
        return w ? std::string(w->metaObject()->className()) : "no widget";
    }
    // A Channel listed for all time, as the New Channel panel lists the ones it makes.
    KELI* listedChannel(const char* name)
    {
        KELI* root = KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, space()->nowCurseur());
        KELI* c = space()->newIdentityNamed(name);
        EXPECT_NE(c, nullptr) << name;
        if (!c || !root)
            return nullptr;
        EXPECT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_CHANNEL_VIEWER, root, c, KELDateToujours,
                                                     KELDateOuverte, space()->nowCurseur()),
                  nullptr);
        return c;
    }
    // The Channels list opened by its key and given the keys by a click on the Channel shown,
    // as the person does when the window had none.
    ZEVChannelTableView* openList()
    {
        key(Qt::Key_6);
        advance(1.0);
        ZEVChannelViewer* v = channels();
        if (!v || !v->siShowInspectView())
            return nullptr;
        return giveTheKeys(v->channelTableView());
    }
    ZEVChannelTableView* giveTheKeys(ZEVChannelTableView* list)
    {
        const QModelIndexList shown = list->selectionModel()->selectedRows();
        if (shown.size() != 1)
            return nullptr;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(40, list->rowViewportPosition(shown.first().row()) + list->rowHeight(shown.first().row()) / 2));
        advance(1.0);
        return pumpUntil([list] { return QApplication::focusWidget() == list; }) ? list : nullptr;
    }
    // An arrow typed in the list, and the Channel the window then shows.
    KELId step(Qt::Key arrow)
    {
        typed(arrow);
        advance(0.5);
        return space()->currentChannelInt();
    }
};

// Down, Up, Down: each steps one row from the Channel shown, and the list keeps the keys.
// A Channel chosen through the Channels menu, or a reload of the rows, moves where the next arrow
// starts: it starts from the row selected, never from a row the list last stepped to or the top.
TEST_F(KeyboardOnlyChannelList, TheArrowsStepFromTheRowShownWhateverMovedIt)
{
    start();
    KELI* work = listedChannel("Work");
    KELI* travel = listedChannel("Travel");
    ASSERT_TRUE(work && travel);
    advance(0.5);
    window()->activateWindow();
    pump();
    ZEVChannelTableView* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), list) << "the list opened did not take the keys: " << keysAt();
    ASSERT_EQ(list->numberOfRows(), 3);
    ASSERT_EQ(space()->currentChannelInt(), kHome);

    EXPECT_EQ(step(Qt::Key_Down), work->idInt());
    EXPECT_EQ(step(Qt::Key_Up), kHome);
    EXPECT_EQ(step(Qt::Key_Down), work->idInt()) << "Down after Up";
    EXPECT_EQ(list->numberOfRows(), 3);
    ASSERT_EQ(QApplication::focusWidget(), list) << "the arrows moved the keys to " << keysAt();

    // Channels ▸ Channel Down, reached by keys: Travel. Up in the list then goes back to Work.
    QMenu* menu = openByLetter(KELMainMenu::kMenuChannels);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(chooseWithTheArrows(menu, QStringLiteral("Channel Down")));
    advance(0.5);
    ASSERT_EQ(space()->currentChannelInt(), travel->idInt());
    ASSERT_TRUE(pumpUntil([&] { return window()->focusWidget() == list; }))
        << "after the menu the keys went to " << keysAt();
    // The offscreen platform gives the activation back to no window, as a window manager would.
    window()->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == list; })) << keysAt();
    EXPECT_EQ(step(Qt::Key_Up), work->idInt()) << "Up started from the row the list had last stepped to";

    // A fourth Channel listed reloads the rows: Down from Work still goes to Travel.
    ASSERT_NE(listedChannel("Garden"), nullptr);
    advance(0.5);
    ASSERT_EQ(list->numberOfRows(), 4);
    ASSERT_EQ(space()->currentChannelInt(), work->idInt());
    EXPECT_EQ(step(Qt::Key_Down), travel->idInt()) << "Down after a reload started from the top";
}

// The desk's keys typed while the list has the keys answer as with any other panel's list: G
// shows the Go to panel, 1 opens the Icons panel.
TEST_F(KeyboardOnlyChannelList, TheDesksKeysAnswerWhileTheListHasTheKeys)
{
    start();
    ASSERT_NE(listedChannel("Work"), nullptr);
    advance(0.5);
    window()->activateWindow();
    pump();
    ZEVChannelTableView* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), list) << keysAt();
    ZEVFrontGoToPanel* goTo = front()->tools()->goToPanel();
    ASSERT_FALSE(goTo && goTo->isVisible());
    typed(Qt::Key_G);
    advance(0.5);
    goTo = front()->tools()->goToPanel();
    EXPECT_TRUE(goTo && goTo->isVisible()) << "G did not show the Go to panel";
    if (goTo && goTo->isVisible()) {
        // Shown by its key, the panel has the keys; G typed there hides it again.
        typed(Qt::Key_G);
        advance(0.5);
        EXPECT_FALSE(goTo->isVisible()) << "G in the Go to panel left it open";
    }
    window()->activateWindow();
    pump();
    if (QApplication::focusWidget() != list) {
        ASSERT_EQ(giveTheKeys(list), list);
    }
    ASSERT_EQ(QApplication::focusWidget(), list) << keysAt();
    typed(Qt::Key_1);
    advance(1.0);
    auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
    ZEVInspectView* panel = icons ? icons->inspectViewIfBuilt() : nullptr;
    EXPECT_TRUE(panel && panel->isVisible()) << "1 did not open the Icons panel; the keys are at " << keysAt();
}

} // namespace
} // namespace e2e
