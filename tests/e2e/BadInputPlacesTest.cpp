// Places and names that come from outside: a zevp link handed over by another start names what
// it likes, and may name Objects that are no part of the Channel it opens; a folder given or
// dropped may be the root, which has no name of its own.

#include "tests/e2e/E2EFixture.h"

#include "desk/data/ZEVItemDataChannels.h"
#include "objects/view/ZEVItemView.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSelections.h"

#include <QMimeData>
#include <QUrl>

#include <string>
#include <vector>

namespace e2e {
namespace {

class BadInputPlaces : public E2E {};

// A link of the Home Channel that names an Object of another Channel beside one of its own selects
// its own only, and the other stays its Channel's. Before, the other was selected too: the count
// said two Icons selected on a desk that showed one, and the Object was taken for the Home
// Channel's wherever its Channel was not known yet.
TEST_F(BadInputPlaces, AnObjectOfAnotherChannelNamedInALinkStaysItsOwnChannels)
{
    start();
    alerts.clear();
    KELI* work = showNewChannel("Work");
    ASSERT_NE(work, nullptr);
    if (!ZEVItemDataChannels::ItemDataForChannelInt(work->idInt()))
        ZEVItemDataChannels::CreateItemDataForChannelInt(work->idInt());
    const QString report = writeFile(home + "/report.txt", "report");
    addFiles({report}, 2.0);
    ZEVItemView* view = viewTitled(QStringLiteral("report.txt"));
    ASSERT_NE(view, nullptr);
    const KELId object = view->item()->idInt();
    const KELId workInt = work->idInt();
    space()->updateChannelWithIdentityInt(KELOBJECT_HOME_CHANNEL);
    advance(1.0);
    addFiles({writeFile(home + "/notes.txt", "notes")});
    ZEVItemView* own = viewTitled(QStringLiteral("notes.txt"));
    ASSERT_NE(own, nullptr);
    const KELId ownId = own->item()->idInt();
    quit();

    // The next run shows the Home Channel; the link names the Work Channel's Object.
    start();
    alerts.clear();
    ASSERT_EQ(space()->currentChannelInt(), KELOBJECT_HOME_CHANNEL);
    const QString here = space()->zevpStringForItems(nullptr, true);
    ASSERT_TRUE(here.startsWith(QStringLiteral("zevp://local/%1?").arg(KELOBJECT_HOME_CHANNEL))) << here.toStdString();
    EXPECT_EQ(secondStart({here + QStringLiteral("&o=%1,%2").arg(ownId).arg(object)}), 0);
    advance(1.0);
    const std::vector<KELI*> selected = space()->selections().selectedIconItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front()->idInt(), ownId);
    EXPECT_EQ(space()->frontViewer()->nameForFrontMode(ZEVFrontModeIcons), QStringLiteral("1 Icon selected"));
    for (const auto& a : alerts)
        ADD_FAILURE() << a.message.toStdString() << " " << a.informative.toStdString();

    space()->updateChannelWithIdentityInt(workInt);
    advance(1.0);
    view = viewTitled(QStringLiteral("report.txt"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->item()->channelInt(), workInt);
    EXPECT_EQ(iconLinks(std::to_string(object), workInt).size(), 1u);
}

// The root folder given as an argument, or dropped, is an Object titled with its path, as a file
// manager names it, where it was an Object with an empty title.
TEST_F(BadInputPlaces, TheRootFolderGivenOrDroppedIsAnObjectTitledWithItsPath)
{
    start();
    alerts.clear();
    EXPECT_EQ(secondStart({QStringLiteral("file:///")}), 0);
    ASSERT_TRUE(advanceUntil([&] { return placedObjectsOfType("file").size() == 1; }, 0.05, 10.0));
    EXPECT_EQ(placedObjectsOfType("file").at(0, 1), "/");
    EXPECT_NE(viewTitled(QStringLiteral("/")), nullptr);
    EXPECT_TRUE(alerts.empty());
    quit();

    // Dropped from a file manager, in a new home.
    moveToANewHome();
    start();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/"))});
    dropOnCanvas(data, QPoint(400, 300));
    advance(1.0);
    const Rows dropped = placedObjectsOfType("file");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped.at(0, 1), "/");
}

} // namespace
} // namespace e2e
