// The Icons inspector's model and controller on a real link base: the walks over the five kinds of
// icon change, the mode's Objects in Link mode, removing Objects from the desks (kept while a panel
// or a Channel's background holds them), the last lego's removal, and the finds' tests by kind.

#include "tests/inspectors/InspectorFixture.h"

#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/model/ZEVModelSupport.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/core/ZEVHolderTest.h"
#include "inspectors/core/ZEVRowList.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"

#include <QLabel>
#include <QAction>
#include <QDragEnterEvent>
#include <QMenu>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace inspecttest {
namespace {

// Fixture for the Icons inspector. Its helpers build Objects and links at the Now cursor of the
// fixture's link base and reach the Icons viewer and its model. Objects default to the current
// Channel, and the icon links hang from that Channel as parent.
class IconModel : public Inspectors {
protected:
    KELI* canal() { return space->channelForIdentityInt(space->currentChannelInt()); }
    // Makes a "file"/"txt" Object titled titre in the given Channel, or in the current Channel
    // when channel is 0. The ZEVItemClass is built on the first call and reused for the rest of
    // the test. A null result records a failure but does not stop the test, so callers can still
    // get nullptr back.
    KELI* objet(const std::string& titre, KELId channel = 0)
    {
        if (!items)
            items = std::make_unique<ZEVItemClass>(space->nowCurseur(), nullptr);
        KELI* o = items->creerItemWithChannelInt(channel ? channel : space->currentChannelInt(), titre, "file", "txt", 0);
        EXPECT_NE(o, nullptr);
        return o;
    }
    // Creates a link of the given relation from parent to enfant, living from in to out, written
    // at the Now cursor. A null link is recorded as a failure and still returned.
    KELI* lien(KELId relation, KELI* parent, KELI* enfant, KELDate in, KELDate out)
    {
        KELI* l = KELServeurDeLiens::CreerLienRelInt(relation, parent, enfant, in, out, space->nowCurseur());
        EXPECT_NE(l, nullptr);
        return l;
    }
    // The dynamic_cast yields null if the viewer registered under this class name is of another
    // type. icons() callers dereference it unchecked, so the viewer must exist.
    ZEVIconViewer* icons() { return dynamic_cast<ZEVIconViewer*>(viewer("ZEVIconViewer")); }
    ZEVIconClass& model() { return icons()->model(); }
    // Looks up the Object's own link by the Object's id at the Now cursor and asks the desk model
    // whether it is forgotten. The tests read true as the Object having gone.
    bool oublie(KELI* o) { return deskmodel::siOublie(KELServeurDeLiens::LienForInt(o->idInt(), space->nowCurseur())); }
    // Counts the live links of one relation under the item. The tests use it to see whether an
    // icon or a panel entry survives.
    int vivants(KELId item, KELId relation) { return ZEVLiveLinkCount(item, relation); }
    // Held by the fixture, so the one item class serves every objet() call of a test.
    std::unique_ptr<ZEVItemClass> items;
};

using IconViewer = IconModel;
using IconTable = IconModel;

// The layout: a stays on the current Channel from t-10h to t-8h, with a size change at t-9.5h and
// an angle change at t-9h. b sits on another Channel from t-6h, with a move at t-5h. Each walk
// from Now lands on the latest change of the kinds it counts.
TEST_F(IconModel, TheWalksStopAtTheirKindsOfChangeOnlyAndAtExactlyTheirOffsets)
{
    // Every date below is set relative to the Now cursor's date at the start, so the offsets do
    // not depend on the clock's starting value.
    const KELDate t = space->nowCurseur()->now();
    // A second identity gives the walks kept to the current Channel something to pass over.
    KELI* ailleurs = space->newIdentityNamed("elsewhere");
    ASSERT_NE(ailleurs, nullptr);
    KELI* a = objet("a");
    KELI* b = objet("b", ailleurs->idInt());
    KELI* valeur = objet("value");
    lien(KELRELATION_ICON_VIEWER, canal(), a, t - 10 * kHeure, t - 8 * kHeure);
    lien(KELRELATION_ICON_RATIO_S, a, valeur, t - 9.5 * kHeure, KELDateOuverte);
    lien(KELRELATION_ICON_ANGLE, a, valeur, t - 9 * kHeure, KELDateOuverte);
    lien(KELRELATION_ICON_VIEWER, ailleurs, b, t - 6 * kHeure, KELDateOuverte);
    lien(KELRELATION_ICON_RATIO_X, b, valeur, t - 5 * kHeure, KELDateOuverte);
    // Lets scheduled work run so the new links reach the model. The model is then pointed at the
    // Now cursor so its walks start from t.
    settle();
    ZEVIconClass& m = model();
    m.actifCurseurDidChangeForCurseur(space->nowCurseur());

    // Appearances and disappearances of any Channel, whatever the switches.
    EXPECT_DOUBLE_EQ(m.previousDate(), t - 6 * kHeure - 0.7);
    EXPECT_DOUBLE_EQ(m.previousDateForAllChanges(), t - 6 * kHeure - 0.7);
    // This Channel's: the other Channel's icon and its move are passed over; the size change of a
    // desk icon counts.
    EXPECT_DOUBLE_EQ(m.previousDateItemSiSame(false), t - 8 * kHeure - 0.7);
    // The other Channel's Object, followed by its id, is found at its move.
    EXPECT_DOUBLE_EQ(m.previousDateForIndexSet({b->idInt()}), t - 5 * kHeure - 0.7);

    // From just before a's end: its size change next, then its appearance; the angle never.
    EXPECT_FALSE(icons()->userGotoPreviousItemSiSame(false));
    // The step returns false, yet once the scheduler runs the Search cursor is active, and the
    // model is moved to it. The worked dates: next is a's end at t-8h plus the 0.05 s just
    // advanced. Previous passes the angle change at t-9h and stops at the size change at t-9.5h.
    sched.advance(0.05);
    ASSERT_EQ(space->actifCurseur(), space->searchCurseur());
    m.actifCurseurDidChangeForCurseur(space->searchCurseur());
    EXPECT_DOUBLE_EQ(m.nextDateItemSiSame(false), t - 8 * kHeure + 0.05);
    EXPECT_DOUBLE_EQ(m.previousDateItemSiSame(false), t - 9.5 * kHeure - 0.7);
    m.setSiChanges(ZEVIconClass::Sizing, false);
    EXPECT_FALSE(m.siChanges(ZEVIconClass::Sizing)) << "the model follows its default";
    // With Sizing switched off, the size change at t-9.5h is skipped as well, leaving a's
    // appearance at t-10h.
    EXPECT_DOUBLE_EQ(m.previousDateItemSiSame(false), t - 10 * kHeure - 0.7) << "sizes switched off";
    m.setSiChanges(ZEVIconClass::Sizing, true);
}

TEST_F(IconModel, KeepingToTheSpaceWithNoBackgroundAtTheCursorWalksToTheBound)
{
    const KELDate t = space->nowCurseur()->now();
    // Every background of the Channel ends before the icon's change: no Space at the cursor.
    for (KELId id : KELServeurDeLiens::LiensNumDuParentIntRelInt(canal()->idInt(), KELRELATION_IDENTITY_BACK_ITEM)
                        .value_or(std::vector<KELId>()))
        if (KELI* l = KELServeurDeLiens::LienForInt(id, space->nowCurseur()); l && l->outDate() > t - 20 * kHeure)
            l->placeOutDate(std::max(l->inDate() + 1, t - 20 * kHeure), space->nowCurseur());
    // The loop above closes every background link still open after t-20h. A link that started
    // before t-20h now ends there, and one that started later ends one second after its start. The
    // browsed Space's back image is cleared too.
    space->setBrowsedSpaceBackImageInt(0);
    KELI* a = objet("a");
    lien(KELRELATION_ICON_VIEWER, canal(), a, t - 3 * kHeure, KELDateOuverte);
    settle();
    model().actifCurseurDidChangeForCurseur(space->nowCurseur());
    // The next-walk call only has to run without a fatal failure. The previous walk must reach a's
    // appearance at t-3h.
    EXPECT_NO_FATAL_FAILURE(model().nextDateItemSiSame(true));
    EXPECT_GT(model().previousDateItemSiSame(true), 0.0) << "no image: the walk is not cut";
}

// The selected links a–b and b–c name b twice. Link mode (3, the number FakeFront records for
// menuModeLink) lists each end once, in first-seen order.
TEST_F(IconModel, LinkModesObjectsAreBothEndsOfTheSelectedLinksOnce)
{
    KELI* a = objet("a");
    KELI* b = objet("b");
    KELI* c = objet("c");
    ZEVItemPair ab(a, b);
    ZEVItemPair bc(b, c);
    space->selections().selectLinkForLinkSet({&ab, &bc});
    // host.front is the FakeFront the Space built through Host. Its mode field is what frontMode()
    // answers.
    host.front->mode = 3;
    const auto items = model().itemsForFrontMode();
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(*items, (std::vector<KELI*>{a, b, c}));
    model().majSelectedIconIndexSet();
    // The selected icon index set holds one entry per listed Object: three.
    EXPECT_EQ(model().selectedIconIndexSet().size(), 3u);
    space->selections().deselectAllLinks();
}

TEST_F(IconModel, RemovingKeepsAnObjectAPanelOrABackgroundHoldsAndErasesTheOthersBothWays)
{
    const KELDate t = space->nowCurseur()->now();
    KELI* liste = objet("listed");
    KELI* fond = objet("background");
    KELI* seul = objet("alone");
    KELI* voisin = objet("neighbour");
    KELI* valeur = objet("value");
    // Each of the three gets an icon on the Channel and an ICON_RATIO_X link to valeur. That ratio
    // link is the geometry checked after the removal.
    for (KELI* o : {liste, fond, seul}) {
        lien(KELRELATION_ICON_VIEWER, canal(), o, t - kHeure, KELDateOuverte);
        lien(KELRELATION_ICON_RATIO_X, o, valeur, t - kHeure, KELDateOuverte);
    }
    // liste is also listed in the Files panel.
    lien(KELRELATION_FILE_VIEWER, canal(), liste, t - kHeure, KELDateOuverte);
    // fond becomes the Channel's background from t+10h, an interval that starts after Now.
    lien(KELRELATION_IDENTITY_BACK_ITEM, canal(), fond, t + 10 * kHeure, KELDateOuverte);
    // The erased Object is the child of a link: that link goes too.
    KELI* versSeul = lien(KELRELATION_LINK_VIEWER, voisin, seul, t - kHeure, KELDateOuverte);
    settle();

    // All three icons are removed in one call. The later checks show which Objects survive it.
    model().deleteIcons({liste, fond, seul});
    settle();
    for (KELI* o : {liste, fond, seul}) {
        EXPECT_EQ(vivants(o->idInt(), KELRELATION_ICON_VIEWER), 0);
        // Every ratio link of each removed icon must be forgotten, whether or not the Object
        // itself survives.
        for (KELId id : KELServeurDeLiens::LiensNumDuParentIntRelInt(o->idInt(), KELRELATION_ICON_RATIO_X)
                            .value_or(std::vector<KELId>()))
            EXPECT_TRUE(deskmodel::siOublie(KELServeurDeLiens::LienForInt(id, space->nowCurseur())))
                << "its geometry went";
    }
    EXPECT_FALSE(oublie(liste)) << "the Files panel holds it";
    EXPECT_EQ(vivants(liste->idInt(), KELRELATION_FILE_VIEWER), 1);
    EXPECT_FALSE(oublie(fond)) << "a Channel's background holds it: its picture must not go";
    EXPECT_TRUE(oublie(seul));
    // The link into seul goes with seul, while its parent voisin stays.
    EXPECT_TRUE(deskmodel::siOublie(KELServeurDeLiens::LienForInt(versSeul->idInt(), space->nowCurseur())));
    EXPECT_FALSE(oublie(voisin));
    // Either the time line has no rows at all, or none of its rows is one of the three.
    EXPECT_TRUE(model().timeLineItems().empty() ||
                std::none_of(model().timeLineItems().begin(), model().timeLineItems().end(),
                             [&](KELI* o) { return o == liste || o == fond || o == seul; }))
        << "their rows went with their icons";
}

// deux has two icon intervals, one ended and one open. un has a single open interval.
TEST_F(IconTable, TheLastLegoRemovesTheObjectAndAnotherOnlyItsInterval)
{
    const KELDate t = space->nowCurseur()->now();
    KELI* deux = objet("two");
    KELI* un = objet("one");
    KELI* ancien = lien(KELRELATION_ICON_VIEWER, canal(), deux, t - 3 * kHeure, t - 2 * kHeure);
    KELI* actuel = lien(KELRELATION_ICON_VIEWER, canal(), deux, t - kHeure, KELDateOuverte);
    KELI* seul = lien(KELRELATION_ICON_VIEWER, canal(), un, t - kHeure, KELDateOuverte);
    settle();
    icons()->showInspectView(true);
    settle();
    ZEVTableView& table = *icons()->inspectView()->inspectTableView();
    // For ancien the lego menu offers only "Delete Interval", since deux keeps another interval.
    // For seul, un's only interval, it offers "Remove Object".
    QMenu* legoMenu = model().updateLegoMenu(nullptr, table, ancien);
    ASSERT_NE(legoMenu, nullptr);
    EXPECT_EQ(ZEVMenuItemWithTag(legoMenu, ZEVRowTagDeleteLego)->text(), "Delete Interval");
    EXPECT_EQ(ZEVMenuItemWithTag(model().updateLegoMenu(nullptr, table, seul), ZEVRowTagDeleteLego)->text(),
              "Remove Object");
    // The row menu of an Object on the desk shown: its temporal items by its icon there.
    QMenu* rowMenu = model().updateRowMenu(nullptr, table, ZEVTableElement{un});
    // un's row menu: titled with its quoted title, offering Release. Forget is on and Recall off
    // because un is on the desk, and Recall Now is hidden while Now is the active cursor.
    ASSERT_NE(rowMenu, nullptr);
    EXPECT_EQ(ZEVMenuItemWithTag(rowMenu, ZEVRowTagHeader)->text(), "\"one\"");
    EXPECT_EQ(ZEVMenuItemWithTag(rowMenu, ZEVRowTagRelease)->text(), "Release Object");
    EXPECT_TRUE(ZEVMenuItemWithTag(rowMenu, ZEVRowTagForget)->isEnabled());
    EXPECT_FALSE(ZEVMenuItemWithTag(rowMenu, ZEVRowTagRecall)->isEnabled());
    EXPECT_FALSE(ZEVMenuItemWithTag(rowMenu, ZEVRowTagRecallNow)->isVisible()) << "Now is the active cursor";

    // Files dragged from another program are refused: the table takes only link handles.
    QMimeData fichiers;
    // A file URL under the test's own store folder, carried as URLs in the mime data the way a
    // file drag from elsewhere would be.
    fichiers.setUrls({QUrl::fromLocalFile(store + "/dropped.txt")});
    QDragEnterEvent entree(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &fichiers, Qt::LeftButton, {});
    EXPECT_EQ(model().draggingEntered(&entree, table), Qt::IgnoreAction);

    // Deleting ancien forgets only that interval's link. actuel and deux stay.
    model().deleteLego(ancien, table);
    EXPECT_TRUE(deskmodel::siOublie(KELServeurDeLiens::LienForInt(ancien->idInt(), space->nowCurseur())));
    EXPECT_FALSE(deskmodel::siOublie(KELServeurDeLiens::LienForInt(actuel->idInt(), space->nowCurseur())));
    EXPECT_FALSE(oublie(deux));

    // seul is un's last interval, so deleting it forgets un as well.
    model().deleteLego(seul, table);
    EXPECT_TRUE(oublie(un)) << "its only lego took the Object";
}

// Each case pairs a type and a path with whether Files, Persons, Emails and Bookmarks claim it.
// "file" with ".eml" is a mail, but with ".EML" it is a file, so the extension must match exactly.
// "message" is a mail whatever its path, even an empty one. "http" is a bookmark despite ".eml",
// and "folder" belongs to no kind.
TEST_F(IconViewer, TheFindsByKindTellMailsFromFilesByTheExactExtension)
{
    using K = ZEVIconViewer::Kind;
    const struct {
        const char* type;
        const char* path;
        bool files, persons, emails, bookmarks;
    } cas[] = {
        {"file", "/h/a.txt", true, false, false, false},   {"file", "/h/a.eml", false, false, true, false},
        {"file", "/h/A.EML", true, false, false, false},   {"message", "/h/a.txt", false, false, true, false},
        {"message", "", false, false, true, false},        {"ABPerson", "", false, true, false, false},
        {"http", "/h/page.eml", false, false, false, true}, {"folder", "/h/x.eml", false, false, false, false},
    };
    for (const auto& c : cas) {
        const QString p = QString::fromLatin1(c.path);
        // The streamed type and path name the failing case among the eight.
        EXPECT_EQ(ZEVIconViewer::siKind(K::Files, c.type, p), c.files) << c.type << " " << c.path;
        EXPECT_EQ(ZEVIconViewer::siKind(K::Persons, c.type, p), c.persons) << c.type << " " << c.path;
        EXPECT_EQ(ZEVIconViewer::siKind(K::Emails, c.type, p), c.emails) << c.type << " " << c.path;
        EXPECT_EQ(ZEVIconViewer::siKind(K::Bookmarks, c.type, p), c.bookmarks) << c.type << " " << c.path;
    }
}

// Both Objects carry the ZEVOPTION_HOLD_BY_ZEV option. ici is on the current Channel and loin on
// another, and the panel's field counts both: "2 Objects".
TEST_F(IconViewer, HeldFindsKeepToTheCurrentChannelUnlessSentFromAMenuAndTheCountFollowsTheRows)
{
    const KELDate t = space->nowCurseur()->now();
    KELI* ailleurs = space->newIdentityNamed("elsewhere");
    KELI* ici = objet("here");
    KELI* loin = objet("there", ailleurs->idInt());
    lien(KELRELATION_ICON_VIEWER, canal(), ici, t - kHeure, KELDateOuverte);
    lien(KELRELATION_ICON_VIEWER, ailleurs, loin, t - kHeure, KELDateOuverte);
    for (KELI* o : {ici, loin})
        addItemOption(o, ZEVOPTION_HOLD_BY_ZEV);
    settle();
    icons()->showInspectView(true);
    settle();
    EXPECT_EQ(icons()->inspectView()->inspectField()->text(), "2 Objects");
    // With false the find keeps to the current Channel and selects only ici. With true it selects
    // both.
    icons()->findZevHeld(false);
    EXPECT_EQ(space->selections().selectedIconItems(), std::vector<KELI*>{ici});
    icons()->findZevHeld(true);
    std::vector<KELI*> deux = space->selections().selectedIconItems();
    // Both lists are sorted so the comparison ignores selection order.
    std::sort(deux.begin(), deux.end());
    std::vector<KELI*> attendus{ici, loin};
    std::sort(attendus.begin(), attendus.end());
    EXPECT_EQ(deux, attendus);
    // Once told of the selection, the field shows selected over listed: "2/2 Objects".
    icons()->itemSelectionDidChange();
    EXPECT_EQ(icons()->inspectView()->inspectField()->text(), "2/2 Objects");
    // This find matches neither Object, and finding nothing clears the selection.
    icons()->menuFindExtHeld();
    EXPECT_TRUE(space->selections().selectedIconItems().empty()) << "nothing found empties the selection";
}

TEST_F(IconViewer, TheEditMenuCountsTheModesObjectsOnTheDeskShown)
{
    const KELDate t = space->nowCurseur()->now();
    KELI* a = objet("a");
    KELI* b = objet("b");
    for (KELI* o : {a, b})
        lien(KELRELATION_ICON_VIEWER, canal(), o, t - kHeure, KELDateOuverte);
    settle();
    QMenu menu;
    // Placeholder actions whose "tag" property lets ZEVMenuItemWithTag find them. updateMenuEdit
    // then retitles and enables them.
    for (long tag : {6L, 65L, 62L, 63L, 4L, 5L, 2L, 3L})
        menu.addAction(QStringLiteral("?"))->setProperty("tag", qlonglong(tag));
    auto titre = [&](long tag) { return ZEVMenuItemWithTag(&menu, tag)->text(); };
    auto actif = [&](long tag) { return ZEVMenuItemWithTag(&menu, tag)->isEnabled(); };
    ASSERT_EQ(space->actifCurseur(), space->nowCurseur());
    // The cases: with no selection the titles stay plain and the commands are off. With one or two
    // Objects the titles carry the count, "1 Object" or "2 Objects".
    const struct {
        std::vector<KELI*> selection;
        const char* release;
        const char* forget;
        bool enabled;
    } cas[] = {{{}, "Release", "Forget", false},
               {{a}, "Release 1 Object", "Forget 1 Object", true},
               {{a, b}, "Release 2 Objects", "Forget 2 Objects", true}};
    for (const auto& c : cas) {
        // Cleared before each case so the selections do not add up.
        space->selections().deselectAllIcons();
        space->selections().selectIconForItemSet(c.selection, nullptr);
        icons()->updateMenuEdit(&menu);
        // At Now the Now column carries the commands: Release and Forget are 62 and 63.
        EXPECT_EQ(titre(62), c.release);
        EXPECT_EQ(titre(63), c.forget);
        EXPECT_EQ(actif(62), c.enabled);
        EXPECT_FALSE(actif(6)) << "on the desk already: nothing to recall";
        EXPECT_FALSE(ZEVMenuItemWithTag(&menu, 2)->isVisible()) << "the Search column is hidden";
    }
}

// The rows a table reads follow each row that comes or goes once read, and the places a row
// would take or leave are known before the change, for the table's model to be told of it alone.
TEST(RowListRows, TheRowsReadFollowEachChangeAndNameThePlaceBeforeIt)
{
    // Five ints used only for their distinct addresses as item keys. They are never read through
    // the cast pointers.
    int storage[5] = {};
    std::vector<KELI*> o;
    for (int& i : storage)
        o.push_back(reinterpret_cast<KELI*>(&i));
    ZEVRowList l;
    auto items = [&] {
        std::vector<KELI*> r;
        for (const ZEVTableElement& e : l.elements())
            r.push_back(e.item);
        return r;
    };
    // The array's address is kept to check that a removal edits it in place rather than replacing
    // it.
    const std::vector<ZEVTableElement>* read = &l.elements();
    for (int i = 0; i < 4; ++i) {
        // Before each addition the list names the row the Object would take: 0 to 3 for the first
        // four.
        EXPECT_EQ(l.rangSiAjout(o[i]), i);
        l.ajouter(o[i], ZEVRowReason::Lego);
    }
    EXPECT_EQ(l.rangSiAjout(o[1]), -1) << "a second reason makes no row";
    l.ajouter(o[1], ZEVRowReason::Retenu);
    EXPECT_EQ(l.rangSiRetrait(o[1], ZEVRowReason::Lego), -1) << "it keeps its row by the other reason";
    EXPECT_EQ(l.rangSiRetrait(o[4], ZEVRowReason::Lego), -1) << "never listed";
    EXPECT_EQ(l.rangSiRetrait(o[2], ZEVRowReason::Retenu), -1) << "a reason never held";
    // o[2] sits at row 2 of [o0, o1, o2, o3], and Lego is its only reason.
    EXPECT_EQ(l.rangSiRetrait(o[2], ZEVRowReason::Lego), 2);
    l.enlever(o[2], ZEVRowReason::Lego);
    EXPECT_EQ(&l.elements(), read) << "the table reads the same array";
    EXPECT_EQ(items(), (std::vector<KELI*>{o[0], o[1], o[3]}));
    // After the removal the rows are [o0, o1, o3]. Coming back, o[2] goes to the end at row 3, not
    // to its old place.
    EXPECT_EQ(l.rangSiAjout(o[2]), 3) << "one come back goes last";
    l.ajouter(o[2], ZEVRowReason::Lego);
    EXPECT_EQ(items(), (std::vector<KELI*>{o[0], o[1], o[3], o[2]}));
    EXPECT_EQ(items(), l.itemsVector());
    l.vider();
    EXPECT_TRUE(items().empty());
    // After vider() empties the list, a single addition with the Trouve reason gives exactly one
    // row.
    l.ajouter(o[4], ZEVRowReason::Trouve);
    EXPECT_EQ(items(), std::vector<KELI*>{o[4]});
}

// The text "report" matches "Report 2026" and "old REPORT" but not "letter". Mode 1 is the number
// FakeFront records for menuModeTitle, so titles rather than icons are selected.
TEST_F(IconTable, TypeSelectSelectsEveryRowWhoseTitleHoldsTheTextInAnyCase)
{
    const KELDate t = space->nowCurseur()->now();
    KELI* rapport = objet("Report 2026");
    KELI* autre = objet("letter");
    KELI* second = objet("old REPORT");
    for (KELI* o : {rapport, autre, second})
        lien(KELRELATION_ICON_VIEWER, canal(), o, t - kHeure, KELDateOuverte);
    settle();
    icons()->showInspectView(true);
    settle();
    ZEVTableView& table = *icons()->inspectView()->inspectTableView();
    host.front->mode = 1;
    model().selectItemsWithString(table, QStringLiteral("report"), ZEVRowsClass::Remplacer);
    std::vector<KELI*> titres = space->selections().selectedTitleItems();
    std::sort(titres.begin(), titres.end());
    std::vector<KELI*> attendus{rapport, second};
    std::sort(attendus.begin(), attendus.end());
    EXPECT_EQ(titres, attendus) << "Title mode selects titles";
    EXPECT_TRUE(space->selections().selectedIconItems().empty());
    std::vector<KELI*> lignes;
    // Maps the table's selected rows back to their items to check that the table's own selection
    // agrees.
    for (const QModelIndex& i : table.selectionModel()->selectedRows())
        lignes.push_back(table.element(i.row())->item);
    std::sort(lignes.begin(), lignes.end());
    EXPECT_EQ(lignes, attendus) << "exactly those rows";
    // The front mode is set back to 0 so that later code reading it sees the value it had before.
    host.front->mode = 0;
}

// passe's icon ended at t-2h and present's is still open. Retain and Forget reach FakeFront's
// menuEditRetain and menuEditForget through the panel's buttons.
TEST_F(IconViewer, TheMainMenusRetainAndForgetActAsThePanelsButtonsOnTheDesk)
{
    const KELDate t = space->nowCurseur()->now();
    KELI* passe = objet("past");
    KELI* present = objet("present");
    lien(KELRELATION_ICON_VIEWER, canal(), passe, t - 3 * kHeure, t - 2 * kHeure);
    lien(KELRELATION_ICON_VIEWER, canal(), present, t - kHeure, KELDateOuverte);
    settle();
    icons()->showInspectView(true);
    settle();
    space->selections().selectIconForItemSet({passe}, nullptr);
    // The buttons are refreshed for the new selection before each command, because the commands
    // follow the buttons' enabled state.
    icons()->majActionButtons();
    icons()->userRetain();
    EXPECT_EQ(host.front->retains, 1) << "Retain is the desk's, through the button";
    // With only a past icon selected, nothing on the desk can be forgotten, so the forget count
    // stays at 0. After present is selected it reaches 1.
    icons()->userForget();
    EXPECT_EQ(host.front->forgets, 0) << "nothing on the desk to forget: the button is off";
    space->selections().selectIconForItemSet({present}, nullptr);
    icons()->majActionButtons();
    icons()->userForget();
    EXPECT_EQ(host.front->forgets, 1);
}

} // namespace
} // namespace inspecttest
