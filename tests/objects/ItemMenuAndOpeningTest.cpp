// The Object context menu's model (titles, shown, enabled, ticked per item, by front mode, desk,
// go-to suffix and selection) and the pure parts of opening Objects: which files count as
// archives, which busy text wins, and how a broken link is repaired without ever losing it.

#include "objects/viewer/ZEVItemMenu.h"
#include "objects/viewer/ZEVItemViewer.h"

#include "desk/model/ZEVItemOptions.h"
#include "engine/KELLien.h"
#include "tests/objects/ObjectsFakes.h"
#include "tests/support/NullFrontViewer.h"
#include "tests/support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include <gtest/gtest.h>

using namespace tallomer;

namespace {

using S = ZEVItemMenuSlot;
// Looks up one entry of a menu model by its slot. The model is indexed by the slot's enum value,
// so every test here reads entries in the model's own slot order.
const ZEVItemMenuEntry& at(const ZEVItemMenuModel& m, S s) { return m[std::size_t(s)]; }

TEST(ItemMenu, TheObjectsTitleIsQuotedInFullUpTo24CharactersAndCutWithAnEllipsisFrom25)
{
    // With a limit of 25, a title of 24 characters fits whole and is only wrapped in quotes.
    EXPECT_EQ(stringMenuForString(QString(24, 'a'), 25), "\"" + QString(24, 'a') + "\"");
    // At 25 characters the title is cut to its first 24, an ellipsis takes the 25th place, and the
    // quotes go around both.
    EXPECT_EQ(stringMenuForString(QString(25, 'b'), 25), "\"" + QString(24, 'b') + "…\"");
    ZEVItemMenuFacts f;
    f.title = QStringLiteral("Notes");
    // The Open entry's title is the Object's title put through the same quoting.
    EXPECT_EQ(at(itemMenuModel(f), S::Open).title, QStringLiteral("\"Notes\""));
}

TEST(ItemMenu, RecallNowNeverShowsOnTheNowDeskAndOnTheSearchDeskOnlyForAnIconNotThere)
{
    ZEVItemMenuFacts f;
    // On the Now desk the Recall Now entry is hidden, whatever else holds.
    f.onNowDesk = true;
    EXPECT_FALSE(at(itemMenuModel(f), S::RecallNow).visible);
    f.onNowDesk = false;
    // Off the Now desk, an icon already present now also hides it.
    f.itemActifNow = true;
    EXPECT_FALSE(at(itemMenuModel(f), S::RecallNow).visible);
    f.itemActifNow = false;
    // With neither flag set it shows. The duration is appended as given, its leading space
    // included, after "Recall Now Object".
    f.duration = QStringLiteral(" (1 day)");
    const auto m = itemMenuModel(f);
    EXPECT_TRUE(at(m, S::RecallNow).visible);
    EXPECT_EQ(at(m, S::RecallNow).title, QStringLiteral("Recall Now Object (1 day)"));
}

TEST(ItemMenu, TheIconsTimeItemsFollowWhetherTheObjectIsPresent)
{
    ZEVItemMenuFacts f;
    // The Object is not present, so Recall and Retain carry the word "Object" and are enabled.
    // Release and Forget have nothing to act on and are disabled.
    f.actif = false;
    auto m = itemMenuModel(f);
    EXPECT_EQ(at(m, S::Recall).title, QStringLiteral("Recall Object")) << "no suffix with the go-to panel closed";
    EXPECT_EQ(at(m, S::Retain).title, QStringLiteral("Retain Object"));
    EXPECT_EQ(at(m, S::Release).title, QStringLiteral("Release"));
    EXPECT_TRUE(at(m, S::Recall).enabled && at(m, S::Retain).enabled);
    EXPECT_FALSE(at(m, S::Release).enabled || at(m, S::Forget).enabled);
    // Once present, the roles swap: Release and Forget name the Object and are enabled, and Recall
    // loses both its word and its enabling.
    f.actif = true;
    m = itemMenuModel(f);
    EXPECT_EQ(at(m, S::Recall).title, QStringLiteral("Recall"));
    EXPECT_EQ(at(m, S::Release).title, QStringLiteral("Release Object"));
    EXPECT_EQ(at(m, S::Forget).title, QStringLiteral("Forget Object"));
    EXPECT_FALSE(at(m, S::Recall).enabled);
    EXPECT_TRUE(at(m, S::Release).enabled && at(m, S::Forget).enabled);
}

TEST(ItemMenu, InLinksModeTheTimeItemsCountTheSelectedLinksOfTheObject)
{
    // One row per selection size. The fields a, n and r go to the facts' fields of the same names;
    // then come the expected titles, the enabling of Recall/Retain and of Release/Forget, and
    // whether Recall Now shows.
    struct Row {
        int a, n, r;
        const char *recallNow, *recall, *retain, *release, *forget;
        bool recallOn, releaseOn, recallNowShown;
    };
    // Zero links gives the bare singular, with no count or duration and every entry off. One link
    // gives the singular with its count, and two give the plural.
    const Row rows[] = {
        {0, 0, 0, "", "Recall Link", "Retain Link", "Release Link", "Forget Link", false, false, false},
        {1, 1, 1, "Recall Now 1 Link (1 hour)", "Recall 1 Link (1 hour)", "Retain 1 Link", "Release 1 Link",
         "Forget 1 Link", true, true, true},
        {2, 2, 2, "Recall Now 2 Links (1 hour)", "Recall 2 Links (1 hour)", "Retain 2 Links", "Release 2 Links",
         "Forget 2 Links", true, true, true},
    };
    for (const Row& r : rows) {
        ZEVItemMenuFacts f;
        // Mode 3 is the links mode these counted titles come from.
        f.mode = 3;
        f.a = r.a;
        f.n = r.n;
        f.r = r.r;
        f.duration = QStringLiteral(" (1 hour)");
        const auto m = itemMenuModel(f);
        // Failures are labelled with the row's count.
        SCOPED_TRACE(r.a);
        EXPECT_EQ(at(m, S::RecallNow).visible, r.recallNowShown);
        // A hidden Recall Now has no title to check, so the title is compared only when the entry
        // shows.
        if (r.recallNowShown) {
            EXPECT_EQ(at(m, S::RecallNow).title, QString::fromUtf8(r.recallNow));
        }
        EXPECT_EQ(at(m, S::Recall).title, QString::fromUtf8(r.recall));
        EXPECT_EQ(at(m, S::Retain).title, QString::fromUtf8(r.retain));
        EXPECT_EQ(at(m, S::Release).title, QString::fromUtf8(r.release));
        EXPECT_EQ(at(m, S::Forget).title, QString::fromUtf8(r.forget));
        // Retain is enabled exactly as Recall is, and Forget exactly as Release is.
        EXPECT_EQ(at(m, S::Recall).enabled, r.recallOn);
        EXPECT_EQ(at(m, S::Retain).enabled, r.recallOn);
        EXPECT_EQ(at(m, S::Release).enabled, r.releaseOn);
        EXPECT_EQ(at(m, S::Forget).enabled, r.releaseOn);
    }
}

// Counts of thousands are written in one form whatever the session's language, the same form as
// the panels' menus and the toolbar give them: bare digits.
TEST(ItemMenu, CountsOfThousandsAreBareDigitsWhateverTheLanguage)
{
    // Restores the default locale when the test ends, even after a failed expectation, so later
    // tests run in the locale they began with.
    struct Restore {
        QLocale before;
        ~Restore() { QLocale::setDefault(before); }
    } restore;
    // US English and German would group thousands with a comma and a period respectively. The C
    // locale groups none.
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        ZEVItemMenuFacts f;
        f.mode = 3;
        // Four, five and seven digits, so any separator a locale added would show. As the expected
        // titles show, r feeds Recall Now, n feeds Retain and a feeds Release.
        f.r = 2000;
        f.n = 12345;
        f.a = 1000000;
        f.duration = QStringLiteral(" (1 hour)");
        const auto m = itemMenuModel(f);
        EXPECT_EQ(at(m, S::RecallNow).title, QStringLiteral("Recall Now 2000 Links (1 hour)"));
        EXPECT_EQ(at(m, S::Retain).title, QStringLiteral("Retain 12345 Links"));
        EXPECT_EQ(at(m, S::Release).title, QStringLiteral("Release 1000000 Links"));
    }
}

TEST(ItemMenu, FileItemsOptionsAndPositionItemsFollowTheObject)
{
    ZEVItemMenuFacts f;
    // A web Object: the file-only entries are hidden or disabled.
    f.type = QStringLiteral("http");
    auto m = itemMenuModel(f);
    EXPECT_FALSE(at(m, S::GetInfo).visible);
    EXPECT_FALSE(at(m, S::ShowOriginal).enabled);
    EXPECT_FALSE(at(m, S::OpenOriginal).visible);
    EXPECT_FALSE(at(m, S::NewChannel).visible);

    // A file with an upper-case suffix, an original to show, and the GIF and show-title options
    // set.
    f.type = QStringLiteral("file");
    f.fileSuffix = QStringLiteral("JPG");
    f.hasOriginalUrl = true;
    f.options = ZEVOPTION_GIF | ZEVOPTION_SHOW_TITLE;
    f.fileJobs = {true, false, true, false, true, false};
    f.mayRestore = true;
    f.actif = true;
    m = itemMenuModel(f);
    EXPECT_TRUE(at(m, S::GetInfo).visible);
    EXPECT_TRUE(at(m, S::ShowOriginal).enabled);
    EXPECT_TRUE(at(m, S::OpenOriginal).visible);
    EXPECT_TRUE(at(m, S::NewChannel).visible && at(m, S::NewSpace).visible) << "an image file";
    EXPECT_FALSE(at(m, S::NewChannel).enabled) << "until the Channels inspector answers";
    EXPECT_TRUE(at(m, S::MoveTo).enabled && at(m, S::CopyTo).enabled && at(m, S::DuplicateTo).enabled);
    EXPECT_FALSE(at(m, S::MoveToSpace).enabled);
    // The show-title option ticks Show Title.
    EXPECT_TRUE(at(m, S::ShowTitle).checked);
    // Animate can be chosen but is not ticked.
    EXPECT_TRUE(at(m, S::Animate).enabled);
    EXPECT_FALSE(at(m, S::Animate).checked);
    EXPECT_TRUE(at(m, S::KeepPosition).visible && at(m, S::LocSeparator).visible);

    // The options are replaced, not added to. Only moving is set, so show-title and GIF are gone,
    // and the Object is no longer present.
    f.options = ZEVOPTION_MOVING;
    f.actif = false;
    m = itemMenuModel(f);
    EXPECT_FALSE(at(m, S::ShowOriginal).enabled) << "a busy file";
    EXPECT_FALSE(at(m, S::Animate).enabled);
    // mayRestore is still set here, yet Restore Position is hidden.
    EXPECT_FALSE(at(m, S::RestorePosition).visible);
}

// Objects of the link base are enough for names and identities here.
struct Linking : ::testing::Test {
    // o is the Object the menu is for. Only q starts out linked with it, and names gives each
    // Object its title.
    KELI o, p, q, r;
    std::set<KELI*> linkedWithO{&q};
    std::map<KELI*, QString> names{{&o, "Object 1"}, {&p, "Object 2"}, {&q, "Object 3"}, {&r, "Object 4"}};
    ZEVLinkMenuFacts facts(int mode)
    {
        ZEVLinkMenuFacts f;
        f.mode = mode;
        f.item = &o;
        // Both callbacks capture the fixture, so they read linkedWithO and names as they stand at
        // each call; clearing linkedWithO later changes their answers. names[x] would add an empty
        // title for an Object not listed.
        f.linked = [this](KELI* x) { return linkedWithO.count(x) > 0; };
        f.title = [this](KELI* x) { return names[x]; };
        return f;
    }
};

TEST_F(Linking, LinkAndUnlinkNameTheOnePartnerTheyCountNotTheFirstOfTheSelection)
{
    ZEVLinkMenuFacts f = facts(0);
    f.icons = {&q, &p}; // q is linked, p is not: Link names p although q comes first
    ZEVItemMenuEntry link, unlink;
    // True means the mode is one that the function fills in.
    ASSERT_TRUE(linkMenuInfo(f, link, unlink));
    EXPECT_EQ(link.title, QStringLiteral("Link with \"Object 2\""));
    EXPECT_EQ(unlink.title, QStringLiteral("Unlink from \"Object 3\""));
    EXPECT_TRUE(link.enabled && unlink.enabled);

    // Titles mode counts the titles not yet linked. Of p, q and r only q is linked, which leaves
    // 2.
    f.mode = 1;
    f.titles = {&p, &q, &r};
    ASSERT_TRUE(linkMenuInfo(f, link, unlink));
    EXPECT_EQ(link.title, QStringLiteral("Create Links to 2 Titles"));
}

TEST_F(Linking, AnObjectInItsOwnSelectionLinksWithNothingAndOtherModesLeaveTheItems)
{
    ZEVLinkMenuFacts f = facts(0);
    // o is among its own icons, so both entries fall back to their generic titles and are
    // disabled.
    f.icons = {&o, &p, &q};
    ZEVItemMenuEntry link, unlink;
    ASSERT_TRUE(linkMenuInfo(f, link, unlink));
    EXPECT_EQ(link.title, QStringLiteral("Create Link"));
    EXPECT_EQ(unlink.title, QStringLiteral("Release Link"));
    EXPECT_FALSE(link.enabled || unlink.enabled);

    // Filters mode: the filters when the Object is not one, else the icon selection.
    f = facts(2);
    // o is not a filter, so the filters are used. q is already linked, so Link names p.
    f.filters = {&p, &q};
    ASSERT_TRUE(linkMenuInfo(f, link, unlink));
    EXPECT_EQ(link.title, QStringLiteral("Link with \"Object 2\""));
    // Now o is a filter, so the icon selection is used instead. With the links cleared, both p and
    // q count, which gives 2.
    f.filters = {&o};
    f.icons = {&p, &q};
    linkedWithO.clear();
    ASSERT_TRUE(linkMenuInfo(f, link, unlink));
    EXPECT_EQ(link.title, QStringLiteral("Create Links to 2 Icons"));

    // One entry is passed as both outputs. Mode 5 is not handled, so the call returns false and
    // the title stays as it was.
    ZEVItemMenuEntry kept{QStringLiteral("kept")};
    EXPECT_FALSE(linkMenuInfo(facts(5), kept, kept));
    EXPECT_EQ(kept.title, QStringLiteral("kept"));
}

TEST(ItemMenu, TheMenuShowsTheModelAndOpenNamesTheObjectUntilThePointerRestsOnIt)
{
    std::vector<S> acted;
    // Each triggered action reports its slot to this callback, which records them in order.
    ZEVItemMenu menu([&](S s) { acted.push_back(s); });
    ZEVItemMenuFacts f;
    f.title = QStringLiteral("Report");
    f.actif = true;
    menu.apply(itemMenuModel(f));
    QAction* open = menu.action(S::Open);
    EXPECT_EQ(open->text(), QStringLiteral("\"Report\""));
    // Hovering Open swaps its text to the plain verb; hovering any other entry puts the quoted
    // title back.
    emit menu.menu()->hovered(open);
    EXPECT_EQ(open->text(), QStringLiteral("Open"));
    emit menu.menu()->hovered(menu.action(S::Release));
    EXPECT_EQ(open->text(), QStringLiteral("\"Report\""));
    EXPECT_EQ(menu.action(S::Release)->text(), QStringLiteral("Release Object"));
    EXPECT_FALSE(menu.action(S::Recall)->isEnabled());
    EXPECT_EQ(menu.action(S::GetInfo)->text(), QStringLiteral("Get Info")) << "fixed titles stay";
    // Triggering reports each slot once, in the order the actions were triggered.
    menu.action(S::Cut)->trigger();
    menu.action(S::Copy)->trigger();
    EXPECT_EQ(acted, (std::vector<S>{S::Cut, S::Copy}));
}

TEST(ItemOpening, ArchivesAreKnownByTheirWholeLowerCasedExtension)
{
    // Matching ignores case, so "ZIP" and "Rar" pass.
    for (const char* yes : {"zip", "ZIP", "gz", "tar", "7zip", "sitx", "Rar"})
        EXPECT_TRUE(ZEVItemViewer::SiArchiveExtension(QString::fromLatin1(yes))) << yes;
    // Only whole extensions count. The empty string, single letters, a part such as "ip" and
    // "tgz2" with a trailing character are all refused.
    for (const char* no : {"", "r", "s", "z", "ip", "t", "pdf", "tgz2"})
        EXPECT_FALSE(ZEVItemViewer::SiArchiveExtension(QString::fromLatin1(no))) << "'" << no << "'";
}

TEST(ItemOpening, TheBusyTextNamesTheFirstBusyStateInItsOrder)
{
    // A single busy state is named as it is.
    EXPECT_EQ(ZEVItemViewer::BusyText(ZEVOPTION_COPYING, true), QStringLiteral("Cannot open an Object when copying"));
    // Downloading is checked before copying, and duplicating before moving, whatever the order of
    // the bits.
    EXPECT_EQ(ZEVItemViewer::BusyText(ZEVOPTION_DOWNLOADING | ZEVOPTION_COPYING, true),
              QStringLiteral("Cannot open an Object when downloading"));
    EXPECT_EQ(ZEVItemViewer::BusyText(ZEVOPTION_MOVING | ZEVOPTION_DUPLICATING, true),
              QStringLiteral("Cannot open an Object when duplicating"));
    // With the flag false, the sentence is about Show Original instead of opening.
    EXPECT_EQ(ZEVItemViewer::BusyText(ZEVOPTION_MOVING, false), QStringLiteral("Cannot Show Original when moving"));
}

TEST(ItemOpening, ABrokenLinkIsReplacedByOneToTheNewOriginalAndAFailureKeepsWhatWasThere)
{
    const QString dir = QString::fromStdString(test::makeTempDir("alias"));
    const QString alias = dir + "/report.link";
    const QString original = dir + "/report.pdf";
    // An empty file serves as the new original. The temporary QFile closes it at once.
    QFile(original).open(QIODevice::WriteOnly);
    // The alias points to a file that never existed, so it starts out broken.
    ASSERT_TRUE(QFile::link(dir + "/gone.pdf", alias));
    QString error;
    // The error text is streamed only if the repair fails.
    ASSERT_TRUE(ZEVItemViewer::RepairAlias(alias, original, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(alias).symLinkTarget(), original);
    // Afterwards only the alias and the original are in the folder.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2)
        << "no temporary link left";

    // A folder in the alias' place cannot be replaced by a link: it stays, and so does nothing else.
    const QString folder = dir + "/box";
    // A folder with a child in it takes the alias' place.
    ASSERT_TRUE(QDir(dir).mkpath("box/inside"));
    EXPECT_FALSE(ZEVItemViewer::RepairAlias(folder, original, &error));
    // Told in a sentence; the system's bare words stay in the log.
    EXPECT_TRUE(error.endsWith(QLatin1Char('.')) && error.at(0).isUpper()) << error.toStdString();
    // The raw system message for a directory is not the text returned.
    EXPECT_NE(error, QString::fromLocal8Bit(std::strerror(EISDIR)));
    // The folder and its content are left untouched.
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
    // The link, the original and the folder are all that remain: nothing new was left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 3);
}

} // namespace

// ---- the menu prepared by the item viewer for a view ----

namespace {

// A front viewer whose view records the menu it is asked to pop, and whose changing flag the test
// sets by hand.
class Front final : public test::NullFrontViewer {
public:
    ZEVFrontViewServices* frontView() override { return &view; }
    bool isUserChangingFlag() override { return changing; }
    bool changing = false;
    test::NullFrontView view;
};

TEST(ItemViewerMenu, NoMenuWhileAModifierModeIsHeldAndOtherwiseTheViewsMenuPops)
{
    objectstest::Desk d;
    Front front;
    d.space.front = &front;
    ZEVItemView* v = d.desk.add(d.objects.objet(10));
    v->setItemTitle(QStringLiteral("Plan"));
    // While the flag is set, asking for the menu neither pops anything nor sets a target.
    front.changing = true;
    d.viewer->setMenuForItemView(v);
    EXPECT_EQ(front.view.poppedMenu, nullptr);
    EXPECT_EQ(d.viewer->menuItemViewTarget(), nullptr);
    front.changing = false;
    d.viewer->setMenuForItemView(v);
    ASSERT_NE(d.viewer->itemMenu(), nullptr);
    EXPECT_EQ(front.view.poppedMenu, d.viewer->itemMenu()->menu());
    EXPECT_EQ(d.viewer->menuItemViewTarget(), v);
    EXPECT_EQ(d.viewer->itemMenu()->action(ZEVItemMenuSlot::Open)->text(), QStringLiteral("\"Plan\""));
    // The view goes: the menu's actions find no target.
    d.desk.views.clear();
    // The views are dropped from the desk's list without being deleted, after which no target is
    // found.
    EXPECT_EQ(d.viewer->menuItemViewTarget(), nullptr);
    // An action chosen after its view left is called with no target; the test only needs it to
    // return.
    d.viewer->menuAction(ZEVItemMenuSlot::Release);
}

} // namespace
