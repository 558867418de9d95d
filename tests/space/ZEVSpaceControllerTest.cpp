/*
 * Checks the space controller through the Space fixture by calling build() to make a controller
 * and then reading `space` and the trace. take() drains the trace that the fake host, desks and
 * viewers record, so an exact vector or the position of one line proves the order of calls. Other
 * cases cover reading and writing default.file, switching Channels and desks, naming identities
 * and making inspector viewers. They also cover the ruler's record of the active cursor and the
 * user defaults for going to a place and showing links. Two helpers look up a line's position in a
 * trace and read one integer back from a record file.
 */
#include "tests/space/SpaceFixture.h"

#include "engine/KELIRep.h"
#include "runtime/Log.h"
#include "platform/files/RecordFile.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceWindow.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

using namespace spacetest;
using namespace tallomer;

namespace {

// Gives the index of the first trace line equal to `line`, or -1 when no line matches, so two
// results can be compared for order with EXPECT_LT.
std::ptrdiff_t at(const Trace& t, const std::string& line)
{
    auto it = std::find(t.begin(), t.end(), line);
    return it == t.end() ? -1 : it - t.begin();
}

// Reads the whole record file and returns what recordInteger finds under `key`, letting a test
// check what the controller wrote to disk.
std::optional<qint64> stored(const QString& file, const char* key)
{
    RecordRead r = readRecordFile(file);
    // An unreadable or absent file gives nullopt, so an EXPECT_EQ against a number fails instead
    // of reading fields that are not there.
    if (!r)
        return std::nullopt;
    return recordInteger(*r.fields, QString::fromLatin1(key));
}

} // namespace

TEST_F(Space, BuildsInTheFixedOrderSearchDeskBeforeNowDesk)
{
    // build() runs with no default.file and firstTime unset, so this is the plain start.
    build();
    const Trace t = take();
    const std::vector<std::string> expected = {
        "host referencer",
        "host itemDataSpace",
        "host creerRulerClass",
        "host creerRulerViewer",
        "host creerFrontViewer",
        "creer ZEVChannelViewer 2000194",
        "host creerDesk Search",
        "Search desk referencerViewerParts",
        "Search desk referencerModelParts",
        "Search desk initialiser",
        "host creerDesk Now",
        "Now desk referencerViewerParts",
        "Search desk initWallpaper",
        "Now desk initWallpaper",
        "Now desk referencerModelParts",
        "Now desk initialiser",
        "Search desk enclencherMaj",
        "Now desk enclencherMaj",
        "host colour Now",
        "Now desk placerDevant",
        "ZEVChannelViewer actifCurseurDidChange",
        "front actif Now",
        "creer ZEVLinkViewer 2000004",
        "creer ZEVIconViewer 2000003",
        // The main menu's bar goes in while the manager has not framed the window yet.
        "host windowWillShow hidden",
        // The files waiting in the drop folder are placed on a desk that has its size.
        "host dropFolderWatch shown",
        "host closeProgressPanel",
        // The first place of the history, once recording is on.
        "history mark",
    };
    // The whole trace must match line for line, so adding, dropping or reordering any step during
    // construction fails here.
    EXPECT_EQ(t, expected);
    EXPECT_FALSE(space->siFirstTime());
    EXPECT_TRUE(space->siAddToHistory());
    EXPECT_EQ(nomDuCurseur(space->nowCurseur()), "Now");
    EXPECT_EQ(nomDuCurseur(space->searchCurseur()), "Search");
    EXPECT_EQ(space->actifCurseur(), space->nowCurseur());
    // The window shows the Now desk's scene.
    EXPECT_EQ(space->spaceWindow()->deskViewDevant(), space->deskForCurseur(space->nowCurseur())->deskScene());
    EXPECT_TRUE(space->spaceWindow()->isVisible());
}

TEST_F(Space, FirstRunBuildsTheFirstBackgroundAndGreetsAfterTheWindowIsUp)
{
    // Set before build() so the controller sees a first run while it constructs, which adds the
    // majBackForFirstTime and welcome steps.
    host.firstTime = true;
    build();
    const Trace t = take();
    // Each pair is ordered, so the first background comes after the wallpaper and before the model
    // parts. The greeting comes only after the progress panel closes.
    EXPECT_LT(at(t, "Now desk initWallpaper"), at(t, "Now desk majBackForFirstTime"));
    EXPECT_LT(at(t, "Now desk majBackForFirstTime"), at(t, "Now desk referencerModelParts"));
    EXPECT_LT(at(t, "host closeProgressPanel"), at(t, "host welcome"));
    EXPECT_TRUE(space->siFirstTime());
}

TEST_F(Space, MissingSpaceOrCursorBuildsNothing)
{
    // A null timeline and an id that names no space both give nullptr.
    EXPECT_EQ(ZEVSpaceController::initSpaceControllerWithSpaceInt(KELOBJECT_CHANNEL_VIEWER_ROOT, host, nullptr), nullptr);
    EXPECT_EQ(ZEVSpaceController::initSpaceControllerWithSpaceInt(999999999, host, timeline), nullptr);
    // An empty trace shows the checks come before any call to the host.
    EXPECT_TRUE(trace.empty());
}

// default.file names the home Channel and the Channel of the drop folder; an entry that is
// missing, cannot be read or names no Channel of the store falls back to the home Channel and is
// written back.
TEST_F(Space, DefaultFileIsReadAndAMissingOrDamagedEntryFallsBackAndIsRewritten)
{
    const QString file = store + "/default.file";
    const qint64 home = KELOBJECT_HOME_CHANNEL;
    build();
    // Made before the loop so the "one entry" case names a Channel that exists in the store across
    // the rebuilds.
    KELI* work = space->newIdentityNamed("Work");
    ASSERT_NE(work, nullptr);
    const qint64 workId = qint64(work->idInt());
    QCborMap oneEntry;
    oneEntry.insert(QStringLiteral("ZEVDefaultChannel"), workId);
    QCborMap noChannel;
    // Both ids name no Channel, so both roles fall back and two log lines follow.
    noChannel.insert(QStringLiteral("ZEVDefaultChannel"), qint64(123456789));
    noChannel.insert(QStringLiteral("ZEVDefaultChannelZevFolder"), qint64(KELMODEL_ITEM));
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 home;
    } cases[] = {{"no file", {}, home},
                 {"not a record", "not a record at all", home},
                 {"no Channel", encodeRecord(noChannel), home},
                 {"one entry", encodeRecord(oneEntry), workId}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so that the previous iteration's rewritten file cannot leak into the "no
        // file" case.
        QFile::remove(file);
        QFile f(file);
        // Empty bytes means no file is written; the short-circuit then skips the open.
        ASSERT_TRUE(c.bytes.isEmpty() || (f.open(QIODevice::WriteOnly) && f.write(c.bytes) == c.bytes.size()));
        f.close();
        // A fresh capture for each case, so the log counts below belong to this build alone.
        ScopedLogCapture log;
        build();
        EXPECT_EQ(space->homeChannelInt(), c.home);
        EXPECT_EQ(space->zevFolderChannelInt(), home);
        EXPECT_EQ(space->currentChannelInt(), c.home); // the Space opens on its home Channel
        // After build() the file holds the resolved values, which proves that a fallback is
        // written back.
        EXPECT_EQ(stored(file, "ZEVDefaultChannel"), c.home);
        EXPECT_EQ(stored(file, "ZEVDefaultChannelZevFolder"), home);
        // Cases are told apart by address: only the unreadable file and the non-Channel ids log
        // about default.file. A missing file or a missing drop-folder key falls back silently.
        EXPECT_EQ(log.sink.contains("default.file"), &c == &cases[1] || &c == &cases[2]);
        EXPECT_EQ(log.sink.count("which is no Channel of the store"), &c == &cases[2] ? 2u : 0u);
    }

    // Setting one role keeps the other.
    ASSERT_TRUE(space->setZevFolderChannelInt(2000099));
    EXPECT_EQ(stored(file, "ZEVDefaultChannel"), workId);
    EXPECT_EQ(stored(file, "ZEVDefaultChannelZevFolder"), 2000099);
}

TEST_F(Space, UnwritableDefaultFileLeavesTheFieldAsItWas)
{
    // A host whose store folder cannot hold the file: the write fails, nothing changes.
    FakeHost other(trace, QString::fromStdString(test::makeTempDir("gone")) + "/missing/folder", defaultsController);
    auto second = ZEVSpaceController::initSpaceControllerWithSpaceInt(KELOBJECT_CHANNEL_VIEWER_ROOT, other, timeline);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->homeChannelInt(), KELOBJECT_HOME_CHANNEL);
    // A false return means the field keeps KELOBJECT_HOME_CHANNEL.
    EXPECT_FALSE(second->setHomeChannelInt(2000099));
    EXPECT_EQ(second->homeChannelInt(), KELOBJECT_HOME_CHANNEL);
}

TEST_F(Space, ANewChannelIsListedAndSwitchingToItTellsEveryListenerInOrderAndMovesTheDropFolder)
{
    build();
    const std::size_t before = space->allIdentities().size();
    KELI* channel = space->newIdentityNamed("Work");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->relationInt(), KELRELATION_IDENTITY);
    EXPECT_EQ(space->allIdentities().size(), before + 1);
    EXPECT_EQ(space->channelForIdentityInt(channel->idInt()), channel);
    const std::string id = std::to_string(channel->idInt());
    // Drains the trace left by build() and newIdentityNamed so only the switch's calls are
    // compared.
    take();
    {
        // Something that is no Channel changes nothing.
        ScopedLogCapture log;
        // Neither KELMODEL_ITEM nor 0 is a Channel, so the trace stays empty, the current Channel
        // stays home and each call logs once.
        space->updateChannelWithIdentityInt(KELMODEL_ITEM);
        space->updateChannelWithIdentityInt(0);
        EXPECT_TRUE(take().empty());
        EXPECT_EQ(space->currentChannelInt(), KELOBJECT_HOME_CHANNEL);
        EXPECT_EQ(log.sink.count("is no Channel"), 2u);
    }
    space->updateChannelWithIdentityInt(channel->idInt());
    // Model data is told first, then the Now desk, the Search desk, the front viewer, each
    // inspector viewer, the selection and finally a history mark.
    const std::vector<std::string> expected = {
        "itemData channel " + id,
        "Now desk channel " + id,
        "Search desk channel " + id,
        "front channel " + id,
        "ZEVChannelViewer channel " + id,
        "ZEVIconViewer channel " + id,
        "ZEVLinkViewer channel " + id,
        "front selectionDidChange",
        "history mark",
    };
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(space->currentChannelInt(), channel->idInt());
    // The switch moves the drop-folder role to the new Channel and persists it, while the home
    // role is left alone.
    EXPECT_EQ(space->zevFolderChannelInt(), channel->idInt());
    EXPECT_EQ(space->homeChannelInt(), KELOBJECT_HOME_CHANNEL);
    EXPECT_EQ(stored(store + "/default.file", "ZEVDefaultChannelZevFolder"), qint64(channel->idInt()));
}

TEST_F(Space, AChannelIsRenamedWithOneLiveName)
{
    build();
    KELI* channel = space->newIdentityNamed("Work");
    ASSERT_NE(channel, nullptr);
    space->renameIdentity(channel, "Play");
    auto* names = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(KELRELATION_IDENTITY_NAME, timeline));
    ASSERT_NE(names, nullptr);
    const auto* liens = names->liensDuParent(channel, timeline);
    ASSERT_NE(liens, nullptr);
    // Exactly one name link after the rename, so the old name "Work" is not kept as a second link
    // for the Channel.
    ASSERT_EQ(liens->size(), 1u);
    // That link is open from KELDateToujours to KELDateOuverte, and its child word holds "Play".
    EXPECT_EQ(liens->front()->inDate(), KELDateToujours);
    EXPECT_EQ(liens->front()->outDate(), KELDateOuverte);
    KELI* mot = KELServeurDeLiens::LienForInt(liens->front()->enfantInt(), timeline);
    ASSERT_NE(mot, nullptr);
    EXPECT_EQ(std::get<std::string>(mot->base()), "Play");
}

TEST_F(Space, InspectorViewersAreMadeByTheClassNamesOfTheLinkBase)
{
    build();
    ASSERT_NE(space->entityClass(), nullptr);
    EXPECT_EQ(space->entityClass()->classNameForEntity(KELServeurDeLiens::LienForInt(KELENTITY_BACK_VIEWER, timeline)),
              "ZEVBackViewer");
    EXPECT_EQ(space->entityClass()->classNameForEntity(KELServeurDeLiens::LienForInt(KELENTITY_CHANNEL_VIEWER, timeline)),
              "ZEVChannelViewer");
    take();
    ZEVEntityViewer* viewer = space->creerViewerForEntityInt(KELENTITY_BACK_VIEWER);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->entityInt(), KELENTITY_BACK_VIEWER);
    EXPECT_EQ(space->viewerForEntityClassName("ZEVBackViewer"), viewer);
    // Made once, then kept.
    EXPECT_EQ(space->creerViewerForEntityClassName("ZEVBackViewer", KELENTITY_BACK_VIEWER), viewer);
    EXPECT_EQ(take(), Trace{"creer ZEVBackViewer 2000007"});
    // An unknown class name gives nothing and stores nothing.
    EXPECT_EQ(space->creerViewerForEntityClassName("NoSuchViewer", 1), nullptr);
    // Three viewers come from build() (channel, link and icon) plus the back viewer, which gives
    // 4. The unknown name added nothing.
    EXPECT_EQ(space->allEntityViewers().size(), 4u);
}

TEST_F(Space, ObjectListedOnlyInThePastOpensNoInspector)
{
    build();
    KELICurseur* now = space->nowCurseur();
    auto* items = dynamic_cast<KELIModel*>(KELServeurDeLiens::LienForInt(KELMODEL_ITEM, timeline));
    ASSERT_NE(items, nullptr);
    KELI* image = items->ajouterUnElement(timeline);
    KELI* channel = space->channelForIdentityInt(KELOBJECT_HOME_CHANNEL);
    ASSERT_TRUE(image && channel);
    const KELDate t = now->now();
    // Listed as an image in the past only, and as a file now.
    ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, channel, image, t - 1000, t - 500, timeline), nullptr);
    EXPECT_TRUE(space->openViewersForCurseur(now, image).empty());
    EXPECT_EQ(space->viewerForEntityClassName("ZEVBackViewer"), nullptr);

    ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_FILE_VIEWER, channel, image, t - 10, KELDateOuverte, timeline), nullptr);
    ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, channel, image, t - 10, KELDateOuverte, timeline), nullptr);
    take();
    // Both open links are live from t-10, and the returned ids and the host's ouvrir calls follow
    // the same order, file viewer before back viewer.
    EXPECT_EQ(space->openViewersForCurseur(now, image), (std::vector<KELId>{KELENTITY_FILE_VIEWER, KELENTITY_BACK_VIEWER}));
    const Trace t2 = take();
    EXPECT_LT(at(t2, "host ouvrir 2000005"), at(t2, "host ouvrir 2000007"));
    EXPECT_NE(space->viewerForEntityClassName("ZEVFileViewer"), nullptr);
    EXPECT_NE(space->viewerForEntityClassName("ZEVBackViewer"), nullptr);
}

TEST_F(Space, SwitchingDesksKeepsOrClearsTheBrowsedBackground)
{
    build();
    KELICurseur* search = space->searchCurseur();
    space->setBrowsedSpaceBackImageInt(42);
    space->previousImageItemIndexSet().insert(3);
    take();
    // Going to Search keeps the browsed image 42 and shows the Search desk's scene in colour.
    space->changeDeskForActifCurseur(search);
    EXPECT_EQ(space->actifCurseur(), search);
    EXPECT_TRUE(space->siSearchActif());
    EXPECT_EQ(space->browsedBackImageInt(), 42u);
    EXPECT_EQ(space->spaceWindow()->deskViewDevant(), space->deskForCurseur(search)->deskScene());
    EXPECT_GE(at(take(), "host colour Search"), 0);

    // Coming back to Now clears both the browsed image and the previous image indexes.
    space->changeDeskForActifCurseur(space->nowCurseur());
    EXPECT_EQ(space->browsedBackImageInt(), 0u);
    EXPECT_TRUE(space->previousImageItemIndexSet().empty());
}

TEST_F(Space, ActiveCursorIsRecordedOnceInTheRuler)
{
    build();
    auto* relation = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(KELRELATION_RULER_CURSEUR, timeline));
    KELI* ruler = space->spaceClass()->ruler();
    ASSERT_TRUE(relation && ruler);
    EXPECT_EQ(ruler->idInt(), KELOBJECT_RULER);
    // The ruler already records the Now cursor, so this call leaves its single link in place.
    space->updateActifCurseur(space->nowCurseur()); // already recorded: nothing happens
    const auto* liens = relation->liensDuParent(ruler, timeline);
    ASSERT_TRUE(liens && liens->size() == 1u);
    KELI* old = liens->front();

    space->updateActifCurseur(space->searchCurseur());
    // Switching closes the old link at the timeline's now, and the list then has one link pointing
    // at the Search cursor.
    EXPECT_EQ(old->outDate(), timeline->now());
    liens = relation->liensDuParent(ruler, timeline);
    ASSERT_TRUE(liens && liens->size() == 1u);
    EXPECT_EQ(liens->front()->enfantInt(), KELOBJECT_SEARCH_ELEM_CURSEUR);
}

TEST_F(Space, GotoDefaultsAreWrittenWhenMissingAndLinkOptionsExcludeEachOther)
{
    build();
    EXPECT_TRUE(space->siBackItemChanges());
    EXPECT_FALSE(space->siBackColorChanges());
    // Missing goto defaults are written at build: item changes true, scale changes false.
    EXPECT_TRUE(userDefaults.isWritten("ZEVGotoBackItemChanges"));
    EXPECT_TRUE(userDefaults.value("ZEVGotoBackItemChanges").toBool());
    EXPECT_FALSE(userDefaults.value("ZEVGotoBackScaleChanges").toBool());
    // A tag of 100 comes back as 100, while tag 3 comes back as 20.
    EXPECT_EQ(space->durationTagForGoToTag(100), 100);
    EXPECT_EQ(space->durationTagForGoToTag(3), 20);

    defaultsController.setValue("ZEVGotoBackColorChanges", true);
    EXPECT_TRUE(space->siBackColorChanges());

    // Titles mode: the options of titles act; the icons' ones only switch each other off.
    host.front->mode = 1;
    defaultsController.setValue("ZEVShowLinksForSelectedTitles", true);
    EXPECT_TRUE(space->displayOptions().siShowLinksForSelections);
    // Turning on all-titles clears the selected-titles default and its display flag, and sets
    // show-all.
    defaultsController.setValue("ZEVShowLinksForAllTitles", true);
    EXPECT_FALSE(defaultsController.values("ZEVShowLinksForSelectedTitles").toBool());
    EXPECT_FALSE(space->displayOptions().siShowLinksForSelections);
    EXPECT_TRUE(space->displayOptions().siShowLinksForAllObjects);

    defaultsController.setValue("ZEVShowLinksForSelectedIcons", true);
    defaultsController.setValue("ZEVShowLinksForAllIcons", true);
    // The icon options still switch each other off in the defaults, but displayOptions() keeps its
    // titles values.
    EXPECT_FALSE(defaultsController.values("ZEVShowLinksForSelectedIcons").toBool());
    EXPECT_TRUE(space->displayOptions().siShowLinksForAllObjects); // unchanged by the icon options
}
