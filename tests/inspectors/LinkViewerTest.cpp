// The Links panel's controller: Quick Look's order and de-duplication and how it comes forward,
// the Edit, Object and menu-bar tables counting links and Objects apart, the finds by holder,
// the count field and the refresh gate over a burst of engine changes.

#include "tests/inspectors/LinksFixture.h"

#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "inspectors/links/ZEVLinkViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "space/ZEVSelections.h"
#include "tests/inspectors/MenuLinesByTag.h"

#include <QLabel>
#include <QLocale>

#include <map>

namespace inspecttest {
namespace {

using menutest::parTag;
using menutest::Vu;

// Packs the test's counts into the viewer's count record: mode, then active, inactive and not-now
// links, the search flag and the Object total. Only a search gets the " (2h)" duration, so search
// titles end in it ("Recall 3 Links (2h)") and the others, such as Retain, do not.
ZEVInspectCounts comptes(int mode, quint64 a, quint64 i, quint64 n, bool search, quint64 objets)
{
    ZEVInspectCounts c;
    c.mode = mode;
    c.nActive = a;
    c.nInactive = i;
    c.nNotNow = n;
    c.isSearch = search;
    c.nTotal = objets;
    c.duration = search ? QStringLiteral(" (2h)") : QString();
    return c;
}

class LinkViewer : public LinksFixture {
protected:
    // Linked from an hour ago on.
    KELI* lien(KELI* parent, KELI* enfant)
    {
        // The link starts kHeure before the cursor's now and its end date is left open, so it
        // spans the cursor's present.
        return LinksFixture::lien(parent, enfant, space->nowCurseur()->now() - kHeure, KELDateOuverte);
    }
    // Reads the count field of the built inspect view without a null check. Call it only after
    // showInspectView and a settle have built that view.
    QString champ() { return viewer->inspectViewIfBuilt()->inspectField()->text(); }
};

TEST_F(LinkViewer, TheEditItemsCountLinksActiveAndNotAndRecallNowOnlyAtSearch)
{
    // parTag keys the lines by tag: 2 Release, 3 Forget, 4 Recall, 5 Retain, 6 Recall Now. With
    // every count at zero the titles drop the number ("Recall Link") and the items are off. Tag 6
    // stays hidden without a search.
    auto e = parTag(ZEVLinkViewer::editLines(comptes(3, 0, 0, 0, false, 0)));
    EXPECT_FALSE(e[6].visible) << "hidden while Now is active";
    EXPECT_EQ(e[4].title, "Recall Link");
    EXPECT_FALSE(e[4].enabled);
    EXPECT_EQ(e[2].title, "Release Link");
    EXPECT_FALSE(e[3].enabled);

    // Two active and one inactive link. Release and Forget take the active count ("2 Links").
    // Recall and Retain take the inactive count, in the singular ("1 Link").
    e = parTag(ZEVLinkViewer::editLines(comptes(0, 2, 1, 0, false, 3)));
    EXPECT_EQ(e[4].title, "Recall 1 Link");
    EXPECT_EQ(e[5].title, "Retain 1 Link");
    EXPECT_EQ(e[2].title, "Release 2 Links");
    EXPECT_EQ(e[3].title, "Forget 2 Links");
    EXPECT_TRUE(e[2].enabled && e[4].enabled);

    // A search shows Recall Now with the not-now count, 2, and adds the duration to both recall
    // items. With no active link, Release is off.
    e = parTag(ZEVLinkViewer::editLines(comptes(1, 0, 3, 2, true, 4)));
    EXPECT_TRUE(e[6].visible);
    EXPECT_EQ(e[6].title, "Recall Now 2 Links (2h)");
    EXPECT_EQ(e[4].title, "Recall 3 Links (2h)");
    EXPECT_FALSE(e[2].enabled);
    // One not-now link reads in the singular.
    e = parTag(ZEVLinkViewer::editLines(comptes(1, 0, 1, 1, true, 2)));
    EXPECT_EQ(e[6].title, "Recall Now 1 Link (2h)");
}

// The Links panel's Edit and Object titles wrote a count of thousands grouped ("1,500") where every
// other panel's menus write the bare digits: one form whatever the session's language.
TEST_F(LinkViewer, CountsOfThousandsAreBareDigitsWhateverTheLanguage)
{
    // Puts the default locale back however the test ends, so the German default cannot spill into
    // later tests.
    struct Restore {
        QLocale before;
        ~Restore() { QLocale::setDefault(before); }
    } restore;
    // The two locales group thousands with different separators, so a grouped number would fail in
    // at least one of them.
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        auto e = parTag(ZEVLinkViewer::editLines(comptes(1, 1500, 2000, 12345, true, 4000)));
        EXPECT_EQ(e[6].title, "Recall Now 12345 Links (2h)");
        EXPECT_EQ(e[4].title, "Recall 2000 Links (2h)");
        EXPECT_EQ(e[5].title, "Retain 2000 Links");
        EXPECT_EQ(e[2].title, "Release 1500 Links");
        EXPECT_EQ(e[3].title, "Forget 1500 Links");
        // objectLines takes the counts plus a link count. Open reads nTotal, 4000; Remove reads
        // the second argument, 1500; Move reads moveTo, 3000.
        ZEVInspectCounts c = comptes(0, 0, 0, 0, false, 4000);
        c.moveTo = 3000;
        auto o = parTag(ZEVLinkViewer::objectLines(c, 1500));
        EXPECT_EQ(o[1].title, "Open 4000 linked Objects");
        EXPECT_EQ(o[13].title, "Remove 1500 Links");
        EXPECT_EQ(o[21].title, QString::fromUtf8("Move 3000 Objects to\u2026"));
    }
}

TEST_F(LinkViewer, TheObjectItemsByModeAndTheMenuBarsAddOnlyInFilterMode)
{
    // Icon mode, one link between two Objects.
    auto o = parTag(ZEVLinkViewer::objectLines(comptes(0, 1, 0, 0, false, 2), 1));
    // Icon mode: Add, tag 31, is off. Open and Filter count the 2 Objects, and Remove counts the
    // single link passed as the second argument.
    EXPECT_EQ(o[31].title, "Add\u2026");
    EXPECT_FALSE(o[31].enabled);
    EXPECT_EQ(o[1].title, "Open 2 linked Objects");
    EXPECT_EQ(o[7].title, "Filter 2 linked Objects");
    EXPECT_EQ(o[13].title, "Remove 1 Link");
    EXPECT_EQ(o[32].title, "Find Links");
    EXPECT_EQ(o[4333].title, "Handle linked Objects");
    // Title mode with nothing.
    o = parTag(ZEVLinkViewer::objectLines(comptes(1, 0, 0, 0, false, 0), 0));
    // Title mode with zero counts names no number and turns Open and Remove off.
    EXPECT_EQ(o[1].title, "Open (no linked Title)");
    EXPECT_FALSE(o[1].enabled);
    EXPECT_EQ(o[7].title, "Filter (no linked Title)");
    EXPECT_EQ(o[13].title, "Remove Links");
    EXPECT_FALSE(o[13].enabled);
    // Filter mode with filters, and without any but with linked icons.
    o = parTag(ZEVLinkViewer::objectLines(comptes(2, 0, 2, 0, false, 1), 2));
    // Filter mode turns tag 7 into a checked Deselect item (state 1), and Open counts filters from
    // nTotal.
    EXPECT_EQ(o[31].title, "Add and link Objects\u2026");
    EXPECT_EQ(o[1].title, "Open 1 Filter");
    EXPECT_EQ(o[7].title, "Deselect all Filters");
    EXPECT_EQ(o[7].state, 1);
    EXPECT_EQ(o[13].title, "Remove 2 Links");
    // With no filters and no link count, Add loses its linking and Open loses its number, while
    // Filter counts the 3 linked icons from iconMode.
    ZEVInspectCounts sansFiltre = comptes(2, 0, 0, 0, false, 0);
    sansFiltre.iconMode = 3;
    o = parTag(ZEVLinkViewer::objectLines(sansFiltre, 0));
    EXPECT_EQ(o[31].title, "Add Objects\u2026");
    EXPECT_EQ(o[1].title, "Open");
    EXPECT_FALSE(o[1].enabled);
    EXPECT_EQ(o[7].title, "Filter 3 linked Objects");
    // Link mode, filters selected elsewhere.
    ZEVInspectCounts liens = comptes(3, 1, 1, 0, false, 3);
    // In link mode a nonzero filters field alone makes tag 7 Deselect. moveTo and copyToSpace feed
    // the Move and Copy titles, and Copy to… stays off.
    liens.filters = 1;
    liens.moveTo = 1;
    liens.copyToSpace = 2;
    o = parTag(ZEVLinkViewer::objectLines(liens, 2));
    EXPECT_EQ(o[1].title, "Open 3 linked Objects");
    EXPECT_EQ(o[7].title, "Deselect all Filters");
    EXPECT_EQ(o[21].title, "Move 1 Object to\u2026");
    EXPECT_EQ(o[22].title, "Copy 2 Objects in Tallomer");
    EXPECT_EQ(o[23].title, "Copy to\u2026");
    EXPECT_FALSE(o[23].enabled);

    // Checks the menu-bar lines in every mode: Add is on only in filter mode (2), Cut and Copy are
    // on everywhere but link mode (3), and Show Original is never on. at() throws on a missing
    // tag, so each item's presence is checked too.
    for (int mode = 0; mode < 4; ++mode) {
        const auto m = parTag(ZEVLinkViewer::macLines(comptes(mode, 1, 1, 0, false, 2)), ZEVMenuPlace::Object);
        EXPECT_EQ(m.at(31).enabled, mode == 2) << "Add, mode " << mode;
        const auto edit = parTag(ZEVLinkViewer::macLines(comptes(mode, 1, 1, 0, false, 2)), ZEVMenuPlace::Edit);
        EXPECT_EQ(edit.at(100).enabled, mode != 3) << "Cut, mode " << mode;
        EXPECT_EQ(edit.at(101).enabled, mode != 3) << "Copy, mode " << mode;
        EXPECT_FALSE(parTag(ZEVLinkViewer::macLines(comptes(mode, 1, 1, 0, false, 2)), ZEVMenuPlace::Handle).at(60).enabled)
            << "Show Original, mode " << mode;
    }
}

TEST_F(LinkViewer, QuickLookOrdersEachPairByTheColumnAndShowsAnObjectOnceOnAToggle)
{
    KELI* a = reinterpret_cast<KELI*>(0x10);
    KELI* b = reinterpret_cast<KELI*>(0x20);
    KELI* c = reinterpret_cast<KELI*>(0x30);
    ZEVItemPair ab(a, b);
    ZEVItemPair cb(c, b);
    const std::vector<ZEVLinkPair*> liens{&ab, &cb};
    // Without the toggle every pair gives both ends: column 4 puts the parent first (a,b,c,b) and
    // column 6 the child first (b,a,b,c). With the toggle each Object appears once, at its first
    // place: column 5 gives b,a,c and -1 gives parent first, a,b,c.
    EXPECT_EQ(ZEVLinkViewer::quickLookItems(liens, 4, false), (std::vector<KELI*>{a, b, c, b}));
    EXPECT_EQ(ZEVLinkViewer::quickLookItems(liens, 6, false), (std::vector<KELI*>{b, a, b, c}));
    EXPECT_EQ(ZEVLinkViewer::quickLookItems(liens, 5, true), (std::vector<KELI*>{b, a, c}));
    EXPECT_EQ(ZEVLinkViewer::quickLookItems(liens, -1, true), (std::vector<KELI*>{a, b, c}));
    using P = ZEVLinkViewer::Presentation;
    // The count picks how Quick Look comes forward: one gives none, two brings it only to the
    // front, three or more makes it key.
    EXPECT_EQ(ZEVLinkViewer::presentationForCount(1), P::None);
    EXPECT_EQ(ZEVLinkViewer::presentationForCount(2), P::Front) << "one link: not over everything";
    EXPECT_EQ(ZEVLinkViewer::presentationForCount(3), P::Key);
}

TEST_F(LinkViewer, TheCountReadsLinksAndABurstOfChangesIsOneRefresh)
{
    // Shows and builds the inspect view before any link exists, so the field starts at "0 Link",
    // singular at zero.
    viewer->showInspectView(true);
    settle();
    ASSERT_NE(viewer->inspectViewIfBuilt(), nullptr);
    EXPECT_EQ(champ(), "0 Link");
    std::vector<KELI*> o;
    for (const char* t : {"a", "b", "c", "d", "e", "f"})
        o.push_back(objet(t));
    // The engine's notices come in a burst: nothing is redrawn until the delay has passed.
    for (int i = 0; i < 5; ++i)
        lien(o[std::size_t(i)], o[std::size_t(i) + 1]);
    // Five links made in a row leave display refused and the field unchanged. Advancing the
    // scheduler just past kRefreshDelay lets one refresh show all five, in the field and as five
    // rows.
    EXPECT_FALSE(viewer->siAccepteDisplay());
    EXPECT_EQ(champ(), "0 Link");
    sched.advance(ZEVInspectViewer::kRefreshDelay + 0.01);
    EXPECT_TRUE(viewer->siAccepteDisplay());
    EXPECT_EQ(champ(), "5 Links");
    EXPECT_EQ(viewer->inspectViewIfBuilt()->inspectTableView()->numberOfRows(), 5);
    // Icon mode, two of them with both ends selected.
    host.front->mode = 0;
    viewer->frontModeDidChange();
    space->selections().selectIconForItemSet({o[0], o[1], o[2]}, nullptr);
    viewer->itemSelectionDidChange();
    EXPECT_EQ(champ(), "2/5 Links");
}

TEST_F(LinkViewer, AFindByHolderSelectsTheRowsOfTheQualifyingEnds)
{
    // Only the held Object has the ZEV holder option. The second link, from far to more, has no
    // holder bit on either end.
    KELI* tenu = objet("held");
    KELI* autre = objet("other");
    KELI* loin = objet("far");
    KELI* encore = objet("more");
    addItemOption(tenu, ZEVOPTION_HOLD_BY_ZEV);
    lien(tenu, autre);
    lien(loin, encore);
    settle();
    viewer->showInspectView(true);
    settle();
    ZEVSelections& s = space->selections();
    // Icon mode: a found end brings the other.
    host.front->mode = 0;
    viewer->frontModeDidChange();
    // Operation 0 in icon mode selects the found end and the other end of its link. Far stays out.
    m().findHeldWithOperation(ZEVLinkClass::HeldByZev, 0);
    EXPECT_TRUE(s.isIconSelectedForItem(tenu));
    EXPECT_TRUE(s.isIconSelectedForItem(autre));
    EXPECT_FALSE(s.isIconSelectedForItem(loin));
    // Held by the system: every end with none of the holder bits; added to what is selected.
    m().findHeldWithOperation(ZEVLinkClass::HeldBySystem, 2);
    EXPECT_TRUE(s.isIconSelectedForItem(tenu)) << "added to";
    EXPECT_TRUE(s.isIconSelectedForItem(loin));
    // Link mode: the links of the found end.
    host.front->mode = 3;
    viewer->frontModeDidChange();
    m().findHeldWithOperation(ZEVLinkClass::HeldByZev, 0);
    ASSERT_EQ(s.selectedLinks().size(), 1u);
    EXPECT_EQ(s.selectedLinks().front()->parentItem(), tenu);
}

} // namespace
} // namespace inspecttest
