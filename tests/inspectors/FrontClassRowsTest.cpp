// The front lists' row and interval menus on a real link base: titles, enabling and states by
// presence and mode, the side a links row's column designates, the interval's delete by the
// Object's live icon links, and the TimeTracking report's clipping.

#include "tests/inspectors/InspectorFixture.h"

#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/model/ZEVModelSupport.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/core/ZEVInspectMenus.h"
#include "services/ZEVInspectorServices.h"
#include "inspectors/table/ZEVTableView.h"
#include "ruler/ZEVRulerViewer.h"
#include "space/ZEVSelections.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tallomer::ZEVFrontClass;
using namespace tallomer;

// menuTitle keeps up to 24 characters. At 25 or more it keeps 24 and appends an ellipsis; an empty
// title stays empty.
TEST(FrontRowMenuTitles, TwentyFourCharactersStayWholeAndTwentyFiveAreCut)
{
    const QString t24 = QStringLiteral("abcdefghijklmnopqrstuvwx");
    ASSERT_EQ(t24.size(), 24);
    EXPECT_EQ(ZEVFrontClass::menuTitle(t24), t24);
    EXPECT_EQ(ZEVFrontClass::menuTitle(t24 + "y"), t24 + QStringLiteral("\u2026"));
    EXPECT_EQ(ZEVFrontClass::menuTitle(QString()), QString());
    // Characters outside the basic plane count once and are never split.
    QString wide;
    for (int i = 0; i < 25; ++i)
        wide += QString::fromUcs4(U"\U0001F600", 1);
    const QString cut = ZEVFrontClass::menuTitle(wide);
    EXPECT_EQ(cut.toUcs4().size(), 25) << "24 characters and the ellipsis";
    // The first 48 units hold exactly 24 emoji, which is still within the limit.
    EXPECT_EQ(ZEVFrontClass::menuTitle(wide.left(48)), wide.left(48)) << "24 wide characters stay whole";
}

// A title whose 24th letter carries a combining accent, and one written right to left, as the
// header of a row menu shows them.
TEST(FrontRowMenuTitles, TheCutKeepsAccentsOnTheirLettersAndRightToLeftTitlesInTheirQuotes)
{
    // 23 "a"s plus an "e" carrying two combining accents make 24 letters. The cut keeps both
    // accents on that "e" and drops "tude".
    const QString accented = QString(23, 'a') + QStringLiteral("e\u0301\u0301tude");
    EXPECT_EQ(ZEVFrontClass::menuTitle(accented), QString(23, 'a') + QStringLiteral("e\u0301\u0301\u2026"));
    // headerTitle puts the cut title inside straight double quotes.
    EXPECT_EQ(ZEVInspectMenus::headerTitle(accented),
              "\"" + QString(23, 'a') + QStringLiteral("e\u0301\u0301\u2026\""));
    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
    // A right-to-left title is wrapped in Unicode first-strong-isolate and pop-directional-isolate
    // marks inside the quotes. The accented left-to-right title above gets no such marks.
    EXPECT_EQ(ZEVInspectMenus::headerTitle(hebrew), QStringLiteral("\"\u2068%1\u2069\"").arg(hebrew));
}

TEST(FrontRowMenuTitles, ShowOriginalNeedsAFileAndNoStateOfItsFile)
{
    // Show Original is on only for the "file" scheme, and only with none of the bits below set.
    EXPECT_TRUE(ZEVFrontClass::enableShowOriginal(0, "file"));
    EXPECT_FALSE(ZEVFrontClass::enableShowOriginal(0, "http"));
    EXPECT_FALSE(ZEVFrontClass::enableShowOriginal(0, ""));
    // Each of these seven bits alone turns the item off.
    for (std::uint64_t bit : {0x4ull, 0x8ull, 0x20ull, 0x1000ull, 0x2000ull, 0x4000ull, 0x8000ull})
        EXPECT_FALSE(ZEVFrontClass::enableShowOriginal(bit, "file")) << std::hex << bit;
    EXPECT_TRUE(ZEVFrontClass::enableShowOriginal(ZEVOPTION_ERROR | ZEVOPTION_HOLD_BY_EXTERN, "file"))
        << "bits outside the mask leave it on";
}

TEST(FrontRowMenuReport, EachIntervalIsClippedToThePeriodAndTheTotalSumsTheClippedParts)
{
    // Dates are printed as plain integers, so the expected lines can be read against the interval
    // numbers.
    auto fmt = [](KELDate d) { return QString::number(qint64(d)); };
    // Period [1000, 5000]: one interval inside, one starting before, one reaching past the end, one
    // wholly after.
    const QStringList lines = ZEVFrontClass::timeTrackingLines(
        "Plan", 1000, 5000, {{1500, 2100}, {500, 1060}, {4400, 9000}, {6000, 7000}}, fmt);
    // Three header lines, one line for each of the four intervals, and the total line.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "TimeTracking for Object : Plan\n");
    EXPECT_EQ(lines[1], "Period In  : 1000");
    EXPECT_EQ(lines[2], "Period Out : 5000\n");
    EXPECT_TRUE(lines[3].startsWith("1500 to 2100 = ")) << lines[3].toStdString();
    // The interval {500, 1060} is clipped to 1000 to 1060, which is 60.
    EXPECT_TRUE(lines[4].startsWith("1000 to 1060 = ")) << "starts at the period's start";
    // The interval {4400, 9000} is clipped to 4400 to 5000, which is 600.
    EXPECT_TRUE(lines[5].startsWith("4400 to 5000 = ")) << "counts only up to the period's end";
    EXPECT_EQ(lines[5].section(" = ", 1), tallomer::ZEVSpaceController::durationStringForDuration(600));
    // The interval {6000, 7000} lies wholly after the period, so its clipped length is 0 rather
    // than negative.
    EXPECT_EQ(lines[6].section(" = ", 1), tallomer::ZEVSpaceController::durationStringForDuration(0))
        << "an interval outside the period counts nothing, not less";
    // 600 from 1500 to 2100, plus 60, plus 600, gives 1260.
    EXPECT_EQ(lines[7], "\nTotal = " + tallomer::ZEVSpaceController::durationStringForDuration(600 + 60 + 600));
}

} // namespace

namespace inspecttest {
namespace {

// Builds a real ZEVFrontClass over the space and the fixture's front viewer, with two table views:
// one lists Objects, the other lists links.
class FrontRows : public Inspectors {
protected:
    void SetUp() override
    {
        Inspectors::SetUp();
        // The class is built first because both tables are handed fc.get() below.
        fc = std::make_unique<ZEVFrontClass>(*space, *host.front);
        for (ZEVTableView** t : {&objects, &links}) {
            *t = new ZEVTableView(space->spaceWindow()->spaceView());
            (*t)->referencerSpaceController(*space, host.front);
            (*t)->setZevClass(fc.get());
            (*t)->resize(900, 200);
        }
        objects->setColumnIdentifiers(ZEVFrontClass::itemColumns());
        links->setColumnIdentifiers(ZEVFrontClass::linkColumns());
        // Each table gets the column set of its kind before the class is told which table lists
        // Objects and which lists links.
        fc->referencerSelectionItemTableView(objects);
        fc->referencerSelectionLinkTableView(links);
        items = std::make_unique<ZEVItemClass>(space->nowCurseur(), nullptr);
    }
    void TearDown() override
    {
        // The tables are deleted before fc, since each one holds fc.get().
        delete objects;
        delete links;
        fc.reset();
        items.reset();
        Inspectors::TearDown();
    }
    KELI* objet(const std::string& titre)
    {
        KELI* o = items->creerItemWithChannelInt(space->currentChannelInt(), titre, "file", "txt", 0);
        EXPECT_NE(o, nullptr);
        return o;
    }
    // The link runs from in to out on the current Channel. KELDateOuverte as out leaves the
    // interval open.
    KELI* icon(KELI* o, KELDate in, KELDate out)
    {
        KELI* l = KELServeurDeLiens::CreerLienRelInt(KELRELATION_ICON_VIEWER,
                                                     space->channelForIdentityInt(space->currentChannelInt()), o, in,
                                                     out, space->nowCurseur());
        EXPECT_NE(l, nullptr);
        return l;
    }
    // Searches every descendant action first, then every submenu's own action, so items nested in
    // submenus are found. On a miss it records a failure and returns one shared dummy action, so
    // the test goes on without dereferencing null.
    QAction* tag(QMenu* m, long t)
    {
        for (QAction* a : m->findChildren<QAction*>())
            if (a->property("tag").toLongLong() == t)
                return a;
        for (QMenu* sub : m->findChildren<QMenu*>())
            if (sub->menuAction()->property("tag").toLongLong() == t)
                return sub->menuAction();
        ADD_FAILURE() << "no item " << t;
        static QAction none;
        return &none;
    }
    // Makes o the sole selected Object, then builds the row menu for o's row in the Objects table,
    // with no parent menu.
    QMenu* rowMenu(KELI* o)
    {
        fc->referencerSelectedItems({o});
        return fc->updateRowMenu(nullptr, *objects, ZEVTableElement{o, nullptr});
    }
    // Switches the active cursor to Search through the ruler, then settles so the change has
    // propagated.
    void searchActive()
    {
        ASSERT_TRUE(space->rulerViewer()->userChangeActifCurseur(space->searchCurseur()));
        settle();
    }

    std::unique_ptr<ZEVFrontClass> fc;
    std::unique_ptr<ZEVItemClass> items;
    ZEVTableView* objects = nullptr;
    ZEVTableView* links = nullptr;
};

TEST_F(FrontRows, AnAbsentObjectsTimeItemsOfferRecallAndRetainAndRecallNowHidesAtTheNowCursor)
{
    KELI* absent = objet("never placed");
    // The Now cursor active: Recall Now is hidden. (The present Object's titles are proven on the
    // running program's desk, tests/e2e.)
    ASSERT_EQ(space->actifCurseur(), space->nowCurseur());
    QMenu* m = rowMenu(absent);
    ASSERT_NE(m, nullptr);
    // Tag 6 is Recall Now; tag 1 is the quoted title used as the header.
    EXPECT_FALSE(tag(m, 6)->isVisible());
    EXPECT_EQ(tag(m, 1)->text(), "\"never placed\"");
    EXPECT_EQ(tag(m, 4)->text(), "Recall Object");
    EXPECT_TRUE(tag(m, 4)->isEnabled());
    EXPECT_EQ(tag(m, 5)->text(), "Retain Object");
    EXPECT_TRUE(tag(m, 5)->isEnabled());
    EXPECT_EQ(tag(m, 2)->text(), "Release");
    // The Object is absent, so Release and Forget have nothing to act on.
    EXPECT_FALSE(tag(m, 2)->isEnabled());
    EXPECT_EQ(tag(m, 3)->text(), "Forget");
    EXPECT_FALSE(tag(m, 3)->isEnabled());

    // The Search cursor active: Recall Now shows for an Object absent at Now only.
    searchActive();
    m = rowMenu(absent);
    EXPECT_TRUE(tag(m, 6)->isVisible());
    EXPECT_EQ(tag(m, 6)->text(), "Recall Object Now");
}

TEST_F(FrontRows, TheSelectionItemsFollowTheModeAndShowTheSelections)
{
    KELI* o = objet("Plan");
    // The title selection makes Title checked in every mode below, while Icon stays unchecked.
    space->selections().multiSelectTitleForItem(o);
    struct Case {
        int mode;
        const char* icon;
        const char* title;
        const char* link;
        const char* filter;
    };
    // The item for the current mode reads without indent; the others are indented by five spaces.
    const Case cases[] = {{0, "Icon", "     Title", "     Link", "     Filter"},
                          {1, "     Icon", "Title", "     Link", "     Filter"},
                          {2, "     Icon", "     Title", "     Link", "Filter"},
                          {3, "     Icon", "     Title", "Link", "     Filter"}};
    for (const Case& c : cases) {
        host.front->mode = c.mode;
        QMenu* m = rowMenu(o);
        EXPECT_EQ(tag(m, 11)->text(), c.icon) << c.mode;
        EXPECT_EQ(tag(m, 12)->text(), c.title) << c.mode;
        EXPECT_EQ(tag(m, 13)->text(), c.link) << c.mode;
        EXPECT_EQ(tag(m, 14)->text(), c.filter) << c.mode;
        for (long t : {11L, 12L, 13L, 14L})
            EXPECT_EQ(!tag(m, t)->icon().isNull(), t - 11 == (c.mode == 2 ? 3 : c.mode == 3 ? 2 : c.mode))
                << "mode " << c.mode << " item " << t;
        EXPECT_FALSE(tag(m, 11)->isChecked());
        EXPECT_TRUE(tag(m, 12)->isChecked());
    }
    // Mode 4 leaves the titles as they were set last.
    host.front->mode = 4;
    QMenu* m = rowMenu(o);
    EXPECT_EQ(tag(m, 14)->text(), "Filter");

    // The Title item toggles the title selection of the right-clicked Object.
    fc->selectTitleInTableView(*objects);
    EXPECT_FALSE(space->selections().isTitleSelectedForItem(o));
    fc->selectTitleInTableView(*objects);
    EXPECT_TRUE(space->selections().isTitleSelectedForItem(o));
}

TEST_F(FrontRows, ALinksRowsChildColumnsDesignateTheChildAndColumnSixTheParent)
{
    KELI* parent = objet("a parent whose title runs long");
    KELI* enfant = objet("child");
    parent->assignerBaseInt(ZEVOPTION_MOVING);
    // The pair lives on the stack for the whole test; only its address is handed to fc.
    ZEVItemPair pair(parent, enfant);
    fc->referencerSelectedLinks({&pair});
    links->show();
    settle();
    ASSERT_EQ(links->numberOfRows(), 1);
    // Right-clicks the centre of row 0 in the given column and takes the popup that opens. It
    // closes the popup so the next click is not blocked, and returns it, or null if none opened.
    auto rightClick = [&](int column) {
        const QPoint p = links->visualRect(links->model()->index(0, column)).center();
        QTest::mouseClick(links->viewport(), Qt::RightButton, {}, p);
        QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (shown)
            shown->close();
        return shown;
    };
    QMenu* m = rightClick(6);
    ASSERT_NE(m, nullptr) << "a right click on a row pops its menu";
    EXPECT_EQ(fc->rightColumn(), 6);
    // The 30-letter parent title is cut to its first 24 letters plus an ellipsis, inside quotes.
    const QString cutParent = QStringLiteral("\"a parent whose title run\u2026\"");
    // The header names the parent and the child, joined by an en dash.
    EXPECT_EQ(tag(m, 1)->text(), cutParent + QStringLiteral(" \u2013 \"child\""));
    EXPECT_EQ(tag(m, 4333)->text(), "Handle " + cutParent);
    EXPECT_EQ(tag(m, 4321)->text(), "Open " + cutParent + " With");
    // The parent was given ZEVOPTION_MOVING above, which turns tag 60 off.
    EXPECT_FALSE(tag(m, 60)->isEnabled()) << "the parent is moving";
    EXPECT_TRUE(tag(m, 13)->isChecked());

    // Column 7 makes the child the designated side, so the Handle and Filter items name the child.
    m = rightClick(7);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(fc->rightColumn(), 7);
    EXPECT_EQ(tag(m, 4333)->text(), "Handle \"child\"");
    EXPECT_EQ(tag(m, 14)->text(), "     Filter \"child\"");
    // The Filter item acts on the child now.
    fc->selectFilterInTableView(*links);
    EXPECT_TRUE(space->selections().isFilterSelectedForItem(enfant));
    EXPECT_FALSE(space->selections().isFilterSelectedForItem(parent));
}

TEST_F(FrontRows, TheLastIntervalRemovesTheObjectAndAnotherOnlyForgetsThatInterval)
{
    KELI* o = objet("twice");
    const KELDate now = space->nowCurseur()->now();
    // The first interval lasts 100, from now-500 to now-400; the second is left open.
    KELI* first = icon(o, now - 500, now - 400);
    KELI* second = icon(o, now - 300, KELDateOuverte);
    // The ids are kept so the links can be fetched again through LienForInt after deletions.
    const KELId firstId = first->idInt(), secondId = second->idInt(), objetId = o->idInt();
    fc->referencerSelectedItems({o});
    settle();
    QMenu* m = fc->updateLegoMenu(nullptr, *objects, first);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(tag(m, 70)->text(), "Delete Interval");
    EXPECT_EQ(tag(m, 80)->text(), tallomer::ZEVSpaceController::durationStringForDuration(100));
    fc->deleteLego(first, *objects);
    // Deleting one of two intervals forgets only that link, leaving one live icon link.
    EXPECT_EQ(ZEVFrontClass::liveIconLinkCount(objetId), 1);
    EXPECT_TRUE(tallomer::deskmodel::siOublie(KELServeurDeLiens::LienForInt(firstId, space->nowCurseur())));

    // In the links list an interval is always the link's.
    EXPECT_EQ(tag(fc->updateLegoMenu(nullptr, *links, second), 70)->text(), "Delete Link Interval");

    m = fc->updateLegoMenu(nullptr, *objects, KELServeurDeLiens::LienForInt(secondId, space->nowCurseur()));
    // The second interval is now the Object's only live icon link, so its delete becomes Remove
    // Object.
    EXPECT_EQ(tag(m, 70)->text(), "Remove Object");
    fc->deleteLego(KELServeurDeLiens::LienForInt(secondId, space->nowCurseur()), *objects);
    EXPECT_EQ(ZEVFrontClass::liveIconLinkCount(objetId), 0);
    EXPECT_TRUE(tallomer::deskmodel::siOublie(KELServeurDeLiens::LienForInt(objetId, space->nowCurseur())))
        << "the Object itself is gone for good";
}

} // namespace
} // namespace inspecttest
