// The Channels panel at work in the running program: three Channels of two Spaces each; the count
// field names the row and the Space; Ctrl with the wheel over the rows walks the Channels, and
// after a quiet time the Spaces; a long press on Channel down steps the list; a zoom preset sets
// the strip's scale; the main menu's Channel Up reaches the list; a drag of the bar is kept in
// the settings file; a Space renamed in the count field is stored. With the list focused, the Edit
// and Object menus follow it, and the time commands act on the desk; the panel's finds and go buttons go through the front layer. The
// Channels menu shows the Channel under the pointer and Esc brings the first back.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/TextsDrawn.h"

#include "app/menu/KELMainMenu.h"
#include "app/space/ZEVSpaceAdapter.h"
#include "desk/model/ZEVItemClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/channels/ZEVChannelModifyPanel.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "objects/view/ZEVItemView.h"
#include "platform/MenuText.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPresetButton.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVStampClass.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "widgets/LongestName.h"
#include "widgets/ZEVButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWidgetAction>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <mutex>
#include <thread>
#include <tuple>

namespace e2e {
namespace {

// A key's name for a failure message (QTest::toString hands back memory the caller must free).
std::string channelsTestKeyName(Qt::Key k)
{
    return QKeySequence(k).toString().toStdString();
}

class ChannelsInspector : public E2E {
protected:
    ZEVChannelViewer* channels() const { return dynamic_cast<ZEVChannelViewer*>(space()->channelViewer()); }

    int ligne(ZEVChannelTableView* t) const
    {
        const QModelIndexList rows = t->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // Ctrl with the wheel over a row, as the system delivers it to the list.
    void molette(ZEVChannelTableView* t, QPoint angle)
    {
        const QPoint at(40, t->rowViewportPosition(0) + 15);
        QWheelEvent e(at, t->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(t->viewport(), &e);
        advance(0.01);
    }
    ZEVButton* barButton() const
    {
        auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
        return bar ? bar->buttonForEntityInt(KELENTITY_CHANNEL_VIEWER) : nullptr;
    }
    // The context bar's Channels button, clicked: the panel slides open.
    ZEVChannelViewer* openFromTheBar()
    {
        ZEVButton* bouton = barButton();
        EXPECT_NE(bouton, nullptr);
        if (!bouton)
            return nullptr;
        QTest::mouseClick(bouton, Qt::LeftButton, {}, bouton->rect().center());
        pump();
        advance(1.0);
        return channels();
    }
    // The panel's list clicked on its first row, as a person gives it the keys; false unless the
    // panel then answers for the window.
    bool focusTheList(ZEVChannelViewer* v)
    {
        ZEVChannelTableView* table = v->channelTableView();
        if (table->tableModel()->rowCount() < 1)
            return false;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(40, table->rowViewportPosition(0) + 15));
        advance(1.0);
        return v->siFirstResponder();
    }
    // The panel's previous Space button clicked: its Spaces menu, shown or not.
    QMenu* spacesMenuFromPreviousSpace(ZEVChannelViewer* v)
    {
        ZEVButton* precedent = v->channelView()->btnGotoPreviousSpace();
        QTest::mouseClick(precedent, Qt::LeftButton, {}, precedent->rect().center());
        pump();
        return v->toolbarMenu(ZEVChannelViewer::ToolbarMenu::Spaces);
    }
    // The bar shown, the home Channel's Spaces Shore and Beach seeded over the placed span and the
    // panel opened from the bar at Now; its viewer is nullptr unless all of that holds.
    struct ShoreAndBeach {
        KELDate in = 0;
        double len = 0;
        ZEVChannelViewer* viewer = nullptr;
    };
    ShoreAndBeach openOverShoreAndBeach()
    {
        ShoreAndBeach s;
        startWithTheBar();
        KELIContexte* tl = space()->tlContexte();
        tl->placeToi();
        s.in = tl->nowIn();
        s.len = tl->nowOut() - tl->nowIn();
        KELI* maison = space()->channelForIdentityInt(space()->currentChannelInt());
        EXPECT_NE(maison, nullptr);
        if (!maison)
            return s;
        seedTwoSpaces(maison, {"Shore", "Beach"}, {QColor(60, 90, 120), QColor(100, 90, 120)}, s.in, s.len);
        advance(1.0);
        ZEVChannelViewer* v = openFromTheBar();
        EXPECT_TRUE(v && v->siShowInspectView());
        EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur());
        if (v && v->siShowInspectView() && space()->actifCurseur() == space()->nowCurseur())
            s.viewer = v;
        return s;
    }
    // The bar shown, Home, Work and Travel seeded over the placed span and the panel opened from the
    // bar; its viewer is nullptr unless all three were made and the panel shows.
    struct ThreeChannels {
        KELDate in = 0;
        double len = 0;
        std::vector<KELId> ids;
        ZEVChannelViewer* viewer = nullptr;
    };
    ThreeChannels openOnThreeChannels()
    {
        ThreeChannels t;
        startWithTheBar();
        std::tie(t.in, t.len) = placedTimelineSpan();
        t.ids = seedThreeChannels(t.in, t.len);
        EXPECT_EQ(t.ids.size(), 3u);
        ZEVChannelViewer* v = t.ids.size() == 3u ? openFromTheBar() : nullptr;
        EXPECT_TRUE(v && v->siShowInspectView());
        t.viewer = v && v->siShowInspectView() ? v : nullptr;
        return t;
    }
    // Home, Work and Travel, two Spaces each over the span given, then a restart with the
    // panel 220 high; their ids in that order.
    std::vector<KELId> seedThreeChannels(KELDate in, double len)
    {
        std::vector<KELId> ids;
        const std::pair<const char*, const char*> noms[3] = {{"Shore", "Beach"}, {"Desk", "Office"}, {"Road", "Hotel"}};
        const char* canaux[3] = {"Home", "Work", "Travel"};
        for (int i = 0; i < 3; ++i) {
            KELI* canal = i == 0 ? space()->channelForIdentityInt(space()->currentChannelInt())
                                 : space()->newIdentityNamed(canaux[i]);
            EXPECT_NE(canal, nullptr);
            if (!canal)
                return ids;
            ids.push_back(canal->idInt());
            seedTwoSpaces(canal, {noms[i].first, noms[i].second}, {QColor(60, 90, 120), QColor(100, 90, 120)}, in,
                          len);
        }
        restartWithChannelsPanelHeight(220);
        return ids;
    }
    Rows titleLinksTo(const std::string& word) const
    {
        return sql(database(), "SELECT l.ZEVLET_ID FROM ZEVLETS l JOIN WORD w ON w.ZEVLET_ID = l.CHILD_ZEVLET "
                               "WHERE l.RELATION = 1000217 AND w.WORD = '" + word + "'");
    }
    // The home Channel and a Work Channel whose two Spaces bear the titles given, then a restart
    // with the panel opened from the bar on the home Channel: its list, or nullptr after a failure.
    ZEVChannelTableView* openOnHomeAndWork(const std::array<std::string, 2>& workSpaces)
    {
        startWithTheBar();
        if (HasFatalFailure())
            return nullptr;
        const auto [in, len] = placedTimelineSpan();
        KELI* work = space()->newIdentityNamed("Work");
        if (!work) {
            ADD_FAILURE() << "no Work Channel";
            return nullptr;
        }
        const KELId workId = work->idInt();
        seedTwoSpaces(work, workSpaces, {QColor(60, 90, 120), QColor(100, 90, 120)}, in, len);
        restartWithChannelsPanelHeight(220);
        ZEVChannelViewer* v = openFromTheBar();
        if (!v || !v->siShowInspectView()) {
            ADD_FAILURE() << "the panel did not open";
            return nullptr;
        }
        ZEVChannelTableView* table = v->channelTableView();
        if (table->tableModel()->rowCount() != 2 || space()->currentChannelInt() == workId) {
            ADD_FAILURE() << "not the home and Work rows with the home Channel current";
            return nullptr;
        }
        return table;
    }
    // The menu of the list's row `rang`, opened by a right press on it; nullptr when none shows.
    QMenu* openRowMenu(ZEVChannelTableView* table, int rang)
    {
        QTest::mousePress(table->viewport(), Qt::RightButton, {}, QPoint(40, table->rowViewportPosition(rang) + 15));
        pump();
        QMenu* menu = table->channelRowMenu();
        return menu->isVisible() ? menu : nullptr;
    }
    // Rename Space… chosen from the menu of the list's row `rang`.
    void chooseRenameSpace(ZEVChannelTableView* table, int rang)
    {
        QMenu* menu = openRowMenu(table, rang);
        ASSERT_NE(menu, nullptr);
        QAction* renommer = renameSpaceItem(menu);
        ASSERT_NE(renommer, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(renommer).center());
        pump();
    }
    static QAction* renameSpaceItem(QMenu* menu)
    {
        QAction* renommer = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QStringLiteral("Rename Space")))
                renommer = a;
        return renommer;
    }
    // Rename Space… from the current row's menu of the open panel, then `name` typed over the
    // old one in the count field.
    void typeSpaceName(const QString& name)
    {
        ZEVChannelViewer* v = channels();
        ASSERT_TRUE(v && v->siShowInspectView());
        ZEVChannelTableView* table = v->channelTableView();
        const int rang = ligne(table);
        ASSERT_GE(rang, 0);
        ASSERT_NO_FATAL_FAILURE(chooseRenameSpace(table, rang));
        ASSERT_TRUE(v->siEditSpaceName());
        ASSERT_TRUE(v->channelView()->countField()->hasFocus());
        QTest::keyClicks(v->channelView()->countField(), name);
        pump();
    }
    // The background Object whose title is `word`; -1 when none is, or more than one.
    qlonglong spaceTitled(const std::string& word) const
    {
        const Rows r = sql(database(), "SELECT l.PARENT_ZEVLET FROM ZEVLETS l JOIN WORD w ON w.ZEVLET_ID = "
                                       "l.CHILD_ZEVLET WHERE l.RELATION = 1000217 AND w.WORD = '" + word + "'");
        return r.size() == 1 ? std::stoll(r.at(0, 0)) : -1;
    }
};

// Another Channel's Spaces are written in their own grey line: a title that looks like markup is
// still shown as typed.
TEST_F(ChannelsInspector, AnotherChannelsSpaceTitledLikeMarkupIsShownAsTypedInTheRowMenu)
{
    ZEVChannelTableView* table = openOnHomeAndWork({"<b>Plan</b>", "Draft"});
    ASSERT_NE(table, nullptr);

    QMenu* menu = openRowMenu(table, 1);
    ASSERT_NE(menu, nullptr);
    QStringList shown;
    for (QAction* a : menu->actions()) {
        auto* w = qobject_cast<QWidgetAction*>(a);
        for (QLabel* l : w && w->defaultWidget() ? w->defaultWidget()->findChildren<QLabel*>() : QList<QLabel*>()) {
            if (l->text().isEmpty())
                continue;
            // The whole text is laid out: none of it was taken for markup.
            EXPECT_GE(l->sizeHint().width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
            shown << l->text();
        }
    }
    menu->close();
    pump();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.endsWith("<b>Plan</b>"); }))
        << shown.join(" | ").toStdString();
}

TEST_F(ChannelsInspector, TheFieldTheWheelTheToolbarTheZoomTheBarAndTheRenameWorkInTheProgram)
{
    const auto [in, len, ids, v] = openOnThreeChannels();
    ASSERT_TRUE(v);
    ZEVChannelView* panel = v->channelView();
    ZEVChannelTableView* table = v->channelTableView();
    ASSERT_EQ(table->tableModel()->rowCount(), 3);
    EXPECT_EQ(ligne(table), 0);
    // The home Channel's Space at Now, whichever the first start made.
    const QString maison = QString::fromStdString(nowDesk()->currentBackImageItemName());
    ASSERT_FALSE(maison.isEmpty());
    EXPECT_EQ(panel->countField()->text(), QStringLiteral("3-1 ") + maison);

    // Ctrl and the wheel over the rows: 5 lines the next row, 9 more the one after.
    molette(table, QPoint(0, 5 * 120));
    EXPECT_EQ(space()->currentChannelInt(), ids[1]);
    EXPECT_EQ(panel->countField()->text(), QStringLiteral("3-2 Office"));
    molette(table, QPoint(0, 9 * 120));
    EXPECT_EQ(space()->currentChannelInt(), ids[2]);
    // Sideways within 0.4 s: nothing; after 0.4 s of quiet: the previous Space.
    molette(table, QPoint(-5 * 120, 0));
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur());
    advance(0.45);
    molette(table, QPoint(-5 * 120, 0));
    advance(2.0);
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur());
    EXPECT_LT(space()->searchCurseur()->now(), in + 0.5 * len) << "in the past Space";
    EXPECT_EQ(space()->currentChannelInt(), ids[2]);
    advance(1.0);
    EXPECT_EQ(panel->countField()->text(), QStringLiteral("3-3 Road"));

    // The main menu's Space steps are there for the panel: the later ones; Road is the Channel's
    // first Space, with no earlier one to step to.
    if (QMenu* m = openMenu(KELMainMenu::kMenuSpaces)) {
        for (const auto& [titre, offert] : {std::pair{"Previous Distinct Space", false},
                                            {"Next Distinct Space", true},
                                            {"Previous Space in the List", false},
                                            {"Next Space in the List", true}})
            for (QAction* a : m->actions()) {
                if (a->text().remove('&') == QLatin1String(titre)) {
                    EXPECT_EQ(a->isEnabled(), offert) << titre;
                }
            }
        m->hide();
        pump();
    }
    // The main menu's Channel Up reaches the list.
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QStringLiteral("Channel Up"));
    pump();
    EXPECT_EQ(space()->currentChannelInt(), ids[1]);
    EXPECT_EQ(ligne(table), 1);

    // A 0.15 s press on Channel down: the next row.
    ZEVButton* down = panel->btnChannelDown();
    QTest::mousePress(down, Qt::LeftButton, {}, down->rect().center());
    advance(ZEVButton::kLongClickDelay);
    QTest::mouseRelease(down, Qt::LeftButton, {}, down->rect().center());
    pump();
    advance(0.1);
    EXPECT_EQ(space()->currentChannelInt(), ids[2]);
    EXPECT_EQ(ligne(table), 2);

    // The next zoom of the pop-up: the strip shows its seconds per 48 points.
    advance(0.5);
    QComboBox* zoom = panel->zoomPopUp();
    const int suivant = zoom->currentIndex() + 1;
    ASSERT_LT(suivant, zoom->count());
    const double secondes = zoom->itemData(suivant).toDouble();
    QTest::keyClick(zoom, Qt::Key_Down);
    advance(2.0);
    ZEVRulerViewer* r = ruler();
    ASSERT_GT(r->tlineWidth(), 0);
    EXPECT_NEAR(r->tlineSpan() / (r->tlineWidth() / 48), secondes, secondes * 0.01);
    EXPECT_EQ(zoom->currentData().toDouble(), secondes);

    // A drag of the bar by its left end: the panel's frame goes to the settings file.
    const QPoint gauche(23, panel->height() - 20 - 11);
    QTest::mousePress(panel, Qt::LeftButton, {}, gauche);
    QTest::mouseMove(panel, gauche + QPoint(40, 0));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, gauche + QPoint(40, 0));
    advance(0.5);
    QFile reglages(home + "/.config/Tallomer/Tallomer.conf");
    ASSERT_TRUE(reglages.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(reglages.readAll());
    EXPECT_TRUE(texte.contains(QStringLiteral("ZEVInspectChannelW=%1").arg(panel->frame().width()))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("ZEVInspectChannelX=%1").arg(panel->frame().x())));

    // Back to Now on the home Channel (the main menu's Home Channel); its Space renamed from the
    // row menu, in the field.
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QStringLiteral("Home Channel"));
    EXPECT_EQ(space()->currentChannelInt(), ids[0]);
    EXPECT_EQ(ligne(table), 0);
    dynamic_cast<ZEVRulerViewer*>(space()->rulerViewer())->userChangeActifCurseur(space()->nowCurseur());
    advance(1.0);
    ASSERT_NO_FATAL_FAILURE(chooseRenameSpace(table, 0));
    QLineEdit* field = panel->countField();
    EXPECT_TRUE(v->siEditSpaceName());
    EXPECT_EQ(field->text(), maison);
    // Return with the same name writes nothing; Escape gives the count back.
    const std::size_t liens = sql(database(), "SELECT ZEVLET_ID FROM ZEVLETS").size();
    QTest::keyClick(field, Qt::Key_Return);
    pump();
    EXPECT_FALSE(v->siEditSpaceName());
    EXPECT_EQ(sql(database(), "SELECT ZEVLET_ID FROM ZEVLETS").size(), liens);
    v->menuSpaceRename();
    pump();
    QTest::keyClick(field, Qt::Key_Escape);
    pump();
    EXPECT_EQ(field->text(), QStringLiteral("3-1 ") + maison);
    v->menuSpaceRename();
    pump();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Lagoon"));
    QTest::keyClick(field, Qt::Key_Return);
    advance(1.0);
    EXPECT_EQ(field->text(), QStringLiteral("3-1 Lagoon"));
    // A blank name is refused: the Space keeps its title.
    const std::size_t avant = sql(database(), "SELECT ZEVLET_ID FROM ZEVLETS").size();
    v->menuSpaceRename();
    pump();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("  "));
    QTest::keyClick(field, Qt::Key_Return);
    advance(1.0);
    EXPECT_FALSE(v->siEditSpaceName());
    EXPECT_EQ(sql(database(), "SELECT ZEVLET_ID FROM ZEVLETS").size(), avant);
    EXPECT_EQ(field->text(), QStringLiteral("3-1 Lagoon"));
    quit();
    EXPECT_EQ(titleLinksTo("Lagoon").size(), 1u);
}

// A Space name typed in the count field is entered however the typing ends, not only by Return:
// Tab, a click on the desk, the program quitting with the field open. A Channel switched while
// it is typed does not carry the name over: it goes to the Space it was typed for.
TEST_F(ChannelsInspector, ASpaceNameTypedInTheCountFieldIsKeptHoweverTheTypingEnds)
{
    const auto [in, len, ids, v] = openOnThreeChannels();
    ASSERT_TRUE(v);
    ZEVChannelView* panel = v->channelView();
    ZEVChannelTableView* table = v->channelTableView();
    QLineEdit* field = panel->countField();
    ASSERT_EQ(space()->currentChannelInt(), ids[0]);
    const KELId maison = nowDesk()->currentBackImageItem()->idInt();

    auto typeName = [&](const QString& name) { typeSpaceName(name); };
    auto spaceOf = [&](const std::string& word) { return spaceTitled(word); };

    // Tab leaves the field for the list: the name is entered.
    typeName(QStringLiteral("Cove"));
    QTest::keyClick(field, Qt::Key_Tab);
    advance(1.0);
    EXPECT_FALSE(v->siEditSpaceName());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(table->hasFocus());
    EXPECT_EQ(spaceOf("Cove"), qlonglong(maison)) << "the name typed before Tab was lost";
    EXPECT_EQ(field->text(), QStringLiteral("3-1 Cove"));

    // A click on the desk.
    typeName(QStringLiteral("Dune"));
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(canvas()->width() / 2, canvas()->height() / 2));
    advance(1.0);
    EXPECT_FALSE(v->siEditSpaceName());
    EXPECT_EQ(spaceOf("Dune"), qlonglong(maison)) << "the name typed before the click was lost";

    // The Channel switched with Ctrl and the wheel while the name is typed, then Return: the
    // home Channel's Space is renamed, the Work Channel's Office is not.
    typeName(QStringLiteral("Reef"));
    molette(table, QPoint(0, 5 * 120));
    ASSERT_EQ(space()->currentChannelInt(), ids[1]);
    EXPECT_EQ(field->text(), QStringLiteral("Reef")) << "the name being typed was overwritten";
    QTest::keyClick(field, Qt::Key_Return);
    advance(1.0);
    EXPECT_EQ(spaceOf("Reef"), qlonglong(maison)) << "the name went to another Space than the one it was typed for";
    EXPECT_EQ(field->text(), QStringLiteral("3-2 Office"));

    // The Spaces menu's Rename Space… while the name is typed: the panel opens on the name typed,
    // and its OK does not put the old one back.
    const KELId bureau = nowDesk()->currentBackImageItem()->idInt();
    typeName(QStringLiteral("Pier"));
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Rename Space\u2026"));
    ZEVChannelModifyPanel* modify = v->modifyPanel();
    ASSERT_TRUE(modify && modify->isVisible());
    EXPECT_EQ(modify->spaceField()->text(), QStringLiteral("Pier"));
    QTest::mouseClick(modify->okButton(), Qt::LeftButton);
    advance(1.0);
    EXPECT_EQ(spaceOf("Pier"), qlonglong(bureau));
    EXPECT_EQ(field->text(), QStringLiteral("3-2 Pier"));
    window()->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == window(); }));

    // Quit with the field open: the Work Channel's Space takes the name.
    typeName(QStringLiteral("Studio"));
    quit();
    EXPECT_EQ(spaceOf("Studio"), qlonglong(bureau)) << "the name typed was lost at the quit";
}

// The other ways a Space name being typed ends: the panel closed by its button, the Space window
// closed, a past Space or another Channel chosen from the main menu meanwhile. Each time the name
// goes to the Space shown when Rename Space… was chosen, and to no other.
TEST_F(ChannelsInspector, ASpaceNameTypedIsKeptWhenThePanelOrTheWindowClosesOrTheMenusMoveElsewhere)
{
    const auto [in, len, ids, v] = openOnThreeChannels();
    ASSERT_TRUE(v);
    QLineEdit* field = v->channelView()->countField();

    struct Ending {
        const char* how;
        std::function<void()> act;
        // The menus leave the name being typed: Return enters it then.
        bool thenReturn;
    };
    const Ending endings[] = {
        {"the panel closed by its button", [&] { click(v->channelView()->btnClose()); }, false},
        {"the Space window closed", [&] { window()->close(); }, false},
        {"a past Space chosen from the Spaces menu",
         [&] { chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Previous Space in the List")); }, true},
        {"another Channel chosen from the Channels menu",
         [&] { chooseMenuItemTitled(KELMainMenu::kMenuChannels, QStringLiteral("Work")); }, true},
    };
    int n = 0;
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.how);
        ASSERT_NO_FATAL_FAILURE(reopenWindowIfClosed());
        if (!v->siShowInspectView()) {
            ASSERT_EQ(openFromTheBar(), v);
        }
        ZEVDeskViewer* shown = desk(space()->actifCurseur());
        ASSERT_TRUE(shown && shown->currentBackImageItem());
        const qlonglong typedFor = qlonglong(shown->currentBackImageItem()->idInt());
        const std::string name = "Isle" + std::to_string(++n);
        typeSpaceName(QString::fromStdString(name));
        e.act();
        advance(2.0);
        if (e.thenReturn && v->siEditSpaceName()) {
            EXPECT_EQ(field->text(), QString::fromStdString(name)) << "the name being typed was overwritten";
            QTest::keyClick(field, Qt::Key_Return);
            advance(1.0);
        }
        EXPECT_FALSE(v->siEditSpaceName());
        EXPECT_EQ(spaceTitled(name), typedFor) << "the name typed went elsewhere or was lost";
    }
}

// With the list focused the Edit and Object menus speak for the Channels; the panel's finds go
// through the front layer, and a go-to step of the selected Objects lights the panel's go button
// as the toolbar's.
TEST_F(ChannelsInspector, TheFocusedListSetsTheMenusAndThePanelsFindsAndGoButtonsFollowTheFront)
{
    startWithTheBar();
    ZEVChannelViewer* v = openFromTheBar();
    ASSERT_TRUE(v && v->siShowInspectView());
    ASSERT_TRUE(focusTheList(v));

    KELMainMenu* menu = adapter()->mainMenu();
    ASSERT_NE(menu, nullptr);
    auto item = [&](int menuTag, long tag) -> std::pair<bool, QString> {
        QMenu* m = openMenu(menuTag);
        QAction* a = menu->item(menuTag, tag);
        // What the item shows: Qt hides a lone "&" and shows "&&" as one.
        std::pair<bool, QString> out{a && a->isEnabled(), a ? shownMenuText(a->text()) : QString()};
        if (m)
            m->close();
        pump();
        return out;
    };
    for (long tag : {100L, 101L, 103L, 104L, 105L})
        EXPECT_FALSE(item(KELMainMenu::kMenuEdit, tag).first) << "Edit item " << tag;
    EXPECT_EQ(item(KELMainMenu::kMenuObject, 31), std::make_pair(true, QStringLiteral("Add Channel\u2026")));
    EXPECT_EQ(item(KELMainMenu::kMenuObject, 32), std::make_pair(true, QStringLiteral("Find Channel & Space")));
    EXPECT_EQ(item(KELMainMenu::kMenuObject, 1), std::make_pair(false, QStringLiteral("Open")));
    for (long tag : {20L, 21L, 22L, 23L, 60L})
        if (menu->item(KELMainMenu::kMenuObject, tag)) {
            EXPECT_FALSE(item(KELMainMenu::kMenuObject, tag).first) << "Object item " << tag;
        }

    // Find Objects: the selection list's search field; a held-file find opens the tracks.
    ZEVFrontViewer* f = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->siSearchingField());
    v->menuFindObjects();
    advance(0.5);
    EXPECT_TRUE(f->siSearchingField());
    v->menuFindObjects();
    advance(0.5);
    EXPECT_FALSE(f->siSearchingField());
    if (!f->siTracksClosed())
        f->userToggleTracks();
    advance(1.0);
    ASSERT_TRUE(f->siTracksClosed());
    v->menuFindFiles();
    advance(1.0);
    EXPECT_FALSE(f->siTracksClosed());

    // A long press on the panel's go-to previous: the Search cursor steps, the button lights and
    // rests 0.2 s later.
    ZEVButton* precedent = v->channelView()->btnGotoPrevious();
    ASSERT_NE(precedent, nullptr);
    ASSERT_EQ(precedent->state(), kZEVStateOff);
    QTest::mousePress(precedent, Qt::LeftButton, {}, precedent->rect().center());
    advance(ZEVButton::kLongClickDelay);
    QTest::mouseRelease(precedent, Qt::LeftButton, {}, precedent->rect().center());
    pump();
    advance(0.05);
    EXPECT_NE(precedent->state(), kZEVStateOff);
    EXPECT_EQ(v->channelView()->btnGotoNext()->state(), kZEVStateOff);
    advance(0.3);
    EXPECT_EQ(v->channelView()->btnGotoPreviousSpace()->state(), kZEVStateOff);
}

// A Channel's name too long for the list: its row draws the start of the name, the cut and its
// end, as the other panels' rows do, where it ran on past the row with its end unseen.
TEST_F(ChannelsInspector, ALongChannelNameIsDrawnCutInTheMiddleKeepingItsEnd)
{
    startWithTheBar();
    const QString start = QStringLiteral("the family and friends who come to the house by the sea every summer ").repeated(2);
    const QString end = QStringLiteral("from 2024 on");
    KELI* home = space()->channelForIdentityInt(space()->currentChannelInt());
    ASSERT_NE(home, nullptr);
    space()->renameIdentity(home, (start + end).toStdString());
    advance(1.0);
    ZEVChannelViewer* v = openFromTheBar();
    ASSERT_TRUE(v && v->siShowInspectView());
    ZEVChannelTableView* table = v->channelTableView();
    ASSERT_EQ(table->tableModel()->rowCount(), 1);

    const QModelIndex cell = table->tableModel()->index(0, 0);
    const QVariant f = cell.data(Qt::FontRole);
    ASSERT_GT(QFontMetricsF(f.isValid() ? f.value<QFont>() : table->font()).horizontalAdvance(start),
              table->viewport()->width())
        << "the name fits whole";
    EXPECT_TRUE(cutInTheMiddle(textDrawnIn(textsDrawnBy(table->viewport()), table->visualRect(cell)), start + end, 2));
}

// The Channels menu under Channel down: the pointer over the second Channel shows it, Esc takes
// the window back to the first; with the front in Link mode the panel's file find still selects
// the Icons panel's files; the focused list keeps Filter and Remove off in the Object menu.
TEST_F(ChannelsInspector, TheChannelsMenuShowsTheHoveredChannelAndEscReturnsToTheFirst)
{
    startWithTheBar();
    KELIContexte* tl = space()->tlContexte();
    tl->placeToi();
    const KELDate in = tl->nowIn();
    const double len = tl->nowOut() - tl->nowIn();
    const KELId premier = space()->currentChannelInt();
    KELI* travail = space()->newIdentityNamed("Work");
    ASSERT_NE(travail, nullptr);
    seedTwoSpaces(travail, {"Desk", "Office"}, {QColor(60, 90, 120), QColor(100, 90, 120)}, in, len);
    advance(1.0);
    ZEVChannelViewer* v = openFromTheBar();
    ASSERT_TRUE(v && v->siShowInspectView());
    ZEVChannelView* panel = v->channelView();
    ASSERT_EQ(v->channelTableView()->tableModel()->rowCount(), 2);
    const QString avant = panel->countField()->text();
    ASSERT_TRUE(avant.startsWith(QStringLiteral("2-1"))) << avant.toStdString();

    // A short click on Channel down: the Channels menu.
    ZEVButton* bas = panel->btnChannelDown();
    QTest::mouseClick(bas, Qt::LeftButton, {}, bas->rect().center());
    pump();
    QMenu* menu = v->toolbarMenu(ZEVChannelViewer::ToolbarMenu::Channels);
    ASSERT_TRUE(menu && menu->isVisible());
    QAction* second = nullptr;
    for (QAction* a : menu->actions())
        if (a->property("userGotoChannel").toBool() && a->data().toLongLong() == qlonglong(travail->idInt()))
            second = a;
    ASSERT_NE(second, nullptr);
    QTest::mouseMove(menu, menu->actionGeometry(second).center());
    pump();
    advance(0.5);
    EXPECT_EQ(space()->currentChannelInt(), travail->idInt()) << "the hovered Channel shows";
    EXPECT_EQ(panel->countField()->text(), QStringLiteral("2-2 Office"));
    EXPECT_EQ(QString::fromStdString(nowDesk()->currentBackImageItemName()), QStringLiteral("Office"));
    QTest::keyClick(menu, Qt::Key_Escape);
    pump();
    advance(0.5);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(space()->currentChannelInt(), premier) << "Esc: the Channel of the opening again";
    EXPECT_EQ(panel->countField()->text(), avant);
    EXPECT_FALSE(v->siChannelBrowsing());
    EXPECT_EQ(bas->state(), kZEVStateOff);

    // In Link mode the panel's find of files is still the Icons panel's.
    const QStringList fichiers = addHomeFiles({QStringLiteral("notes.txt")});
    ASSERT_EQ(itemsTitled({QStringLiteral("notes.txt")}).size(), 1u);
    KELI* note = itemsTitled({QStringLiteral("notes.txt")}).front();
    ASSERT_NE(note, nullptr);
    openInspectorFromMenu(KELENTITY_ICON_VIEWER);
    auto* f = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(f, nullptr);
    f->menuModeLink();
    advance(0.5);
    ASSERT_EQ(f->frontMode(), 3);
    space()->selections().deselectAllNodes();
    advance(0.2);
    v->menuFindFiles();
    advance(1.0);
    // The Icons panel selects what it finds as the mode's nodes.
    const std::vector<KELI*> noeuds = space()->selections().selectedNodeItemSet();
    EXPECT_NE(std::find(noeuds.begin(), noeuds.end(), note), noeuds.end()) << "the Icons panel found the file";

    // The focused list: Filter and Remove stay off in the Object menu.
    ZEVButton* bouton = barButton();
    ASSERT_NE(bouton, nullptr);
    QTest::mouseClick(bouton, Qt::LeftButton, {}, bouton->rect().center());
    pump();
    advance(1.0);
    if (!v->siShowInspectView()) {
        QTest::mouseClick(bouton, Qt::LeftButton, {}, bouton->rect().center());
        pump();
        advance(1.0);
    }
    ZEVChannelTableView* table = v->channelTableView();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(40, table->rowViewportPosition(0) + 15));
    advance(1.0);
    ASSERT_TRUE(v->siFirstResponder());
    KELMainMenu* principal = adapter()->mainMenu();
    QMenu* objet = openMenu(KELMainMenu::kMenuObject);
    ASSERT_NE(objet, nullptr);
    advance(0.5);
    for (long tag : {7L, 13L})
        if (QAction* a = principal->item(KELMainMenu::kMenuObject, tag)) {
            EXPECT_FALSE(a->isEnabled()) << "Object item " << tag << " " << a->text().toStdString();
        }
    objet->close();
    pump();
}

// The Spaces menu under previous Space: the pointer over the past Space takes the Search cursor
// there and makes it active; Esc brings the window back to Now. Its Now entry names the Space.
TEST_F(ChannelsInspector, TheSpacesMenuShowsThePastSpaceUnderThePointerAndEscReturnsToNow)
{
    const ShoreAndBeach seeded = openOverShoreAndBeach();
    ZEVChannelViewer* v = seeded.viewer;
    ASSERT_NE(v, nullptr);
    const KELDate in = seeded.in;
    const double len = seeded.len;
    const KELDate maintenant = space()->nowCurseur()->now();

    QMenu* menu = spacesMenuFromPreviousSpace(v);
    ASSERT_TRUE(menu && menu->isVisible());
    QAction* now = nullptr;
    QAction* passe = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->property("tag").toLongLong() == 2000009)
            now = a;
        if (a->property("ZEVSpacesMenuAction").isValid() && a->text().contains(QStringLiteral("Shore")))
            passe = a;
    }
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), QStringLiteral("Now  --  ") + QString::fromStdString(nowDesk()->currentBackImageItemName()));
    ASSERT_NE(passe, nullptr) << "the past Space is listed";
    QTest::mouseMove(menu, menu->actionGeometry(passe).center());
    pump();
    advance(1.0);
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur()) << "the hovered Space shows on the Search cursor";
    EXPECT_LT(space()->searchCurseur()->now(), in + 0.5 * len);
    EXPECT_EQ(QString::fromStdString(space()->deskViewerForCurseur(space()->searchCurseur())->currentBackImageItemName()),
              QStringLiteral("Shore"));
    QTest::keyClick(menu, Qt::Key_Escape);
    pump();
    advance(1.0);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur()) << "Esc: back to Now";
    EXPECT_NEAR(space()->nowCurseur()->now(), maintenant, 5.0);
    EXPECT_FALSE(v->spaceBrowsing());
    EXPECT_EQ(v->channelView()->btnGotoPreviousSpace()->state(), kZEVStateOff);
}

// The session ends (SIGTERM's entry point) while the menu shows a past Space under the pointer:
// the user chose nothing, so the next start is where the user stood, not on the Space previewed.
TEST_F(ChannelsInspector, ASpaceTheMenuPreviewedWhenTheSessionEndedIsNotWhereTheNextStartStands)
{
    ZEVChannelViewer* v = openOverShoreAndBeach().viewer;
    ASSERT_NE(v, nullptr);
    const double searchBehindNow = space()->nowCurseur()->now() - space()->searchCurseur()->now();

    QMenu* menu = spacesMenuFromPreviousSpace(v);
    ASSERT_TRUE(menu && menu->isVisible());
    QAction* passe = nullptr;
    for (QAction* a : menu->actions())
        if (a->property("ZEVSpacesMenuAction").isValid() && a->text().contains(QStringLiteral("Shore")))
            passe = a;
    ASSERT_NE(passe, nullptr);
    QTest::mouseMove(menu, menu->actionGeometry(passe).center());
    pump();
    advance(1.0);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur()) << "the hovered Space shows";
    ASSERT_GT(space()->nowCurseur()->now() - space()->searchCurseur()->now(), searchBehindNow + 60);

    app()->terminate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    graph.reset();

    start();
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur()) << "the next start shows the previewed Space";
    EXPECT_NEAR(space()->nowCurseur()->now() - space()->searchCurseur()->now(), searchBehindNow, 5.0)
        << "the Search cursor's own place was lost";
    quit();
}

// The session ends (SIGTERM's entry point) while the zoom list previews ten years under the
// pointer, and again just after the pointer left the list, while the strip glides back: the user
// chose nothing, so the next start's strip shows the step it had before the list opened.
TEST_F(ChannelsInspector, AZoomTheListPreviewedWhenTheSessionEndedIsNotTheNextStartsStep)
{
    const auto step = [this] { return ruler()->tlineSpan() / (ruler()->tlineWidth() / 48); };
    const double tenYears = 315360000;
    startWithTheBar();
    const double had = step();
    ASSERT_LT(had, tenYears / 100) << "the strip starts far from ten years";

    for (const bool pointerLeft : {false, true}) {
        SCOPED_TRACE(pointerLeft ? "the pointer left the list" : "the pointer rests on ten years");
        // The panel may have come back open with the next start.
        ZEVChannelViewer* v = channels() && channels()->siShowInspectView() ? channels() : openFromTheBar();
        ASSERT_TRUE(v && v->siShowInspectView());
        QComboBox* zoom = v->channelView()->zoomPopUp();
        const int item = zoom->findText(QStringLiteral("10 years"));
        ASSERT_GE(item, 0);
        QTest::mouseClick(zoom, Qt::LeftButton, {}, zoom->rect().center());
        ASSERT_TRUE(pumpUntil([&] { return zoom->view()->isVisible() && v->siZoomMenuOpen(); }));
        QAbstractItemView* list = zoom->view();
        // From another item, so that the pointer moves onto ten years whatever rested there.
        QTest::mouseMove(list->viewport(), list->visualRect(zoom->model()->index(item == 0 ? 1 : 0, 0)).center());
        QTest::mouseMove(list->viewport(), list->visualRect(zoom->model()->index(item, 0)).center());
        advance(1.0);
        ASSERT_NEAR(step(), tenYears, tenYears * 0.01) << "the list previews ten years";
        if (pointerLeft) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(list->viewport(), &leave);
            advance(0.05);
            ASSERT_GT(step(), had * 2) << "the strip is still on its way back";
        }

        app()->terminate(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        graph.reset();

        startWithTheBar();
        EXPECT_NEAR(step(), had, had * 0.01) << "the next start's strip keeps the previewed step";
    }
    quit();
}

// The main menu's listed Channel selects its row; its Space steps of the list walk the current
// Channel's Spaces from the panel, the field following; the Distinct forms do too.
TEST_F(ChannelsInspector, TheMainMenusListedChannelAndSpaceStepsReachThePanel)
{
    const auto [in, len, ids, v] = openOnThreeChannels();
    ASSERT_TRUE(v);
    ZEVChannelView* panel = v->channelView();
    ZEVChannelTableView* table = v->channelTableView();
    ASSERT_EQ(table->tableModel()->rowCount(), 3);

    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QStringLiteral("Travel"));
    advance(1.0);
    EXPECT_EQ(space()->currentChannelInt(), ids[2]);
    EXPECT_EQ(ligne(table), 2);
    EXPECT_EQ(panel->countField()->text(), QStringLiteral("3-3 Hotel"));

    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Previous Space in the List"));
    advance(2.0);
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur());
    EXPECT_LT(space()->searchCurseur()->now(), in + 0.5 * len) << "in the past Space";
    EXPECT_EQ(space()->currentChannelInt(), ids[2]);
    EXPECT_EQ(panel->countField()->text(), QStringLiteral("3-3 Road"));

    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Next Space in the List"));
    advance(2.0);
    EXPECT_GE(space()->actifCurseur()->now(), in + 0.5 * len) << "back in the later Space";
    EXPECT_EQ(panel->countField()->text(), QStringLiteral("3-3 Hotel"));

    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Previous Distinct Space"));
    advance(2.0);
    EXPECT_LT(space()->actifCurseur()->now(), in + 0.5 * len);
    EXPECT_EQ(panel->countField()->text(), QStringLiteral("3-3 Road"));
}

// In a row menu of another Channel, the Now item is written in grey, as that Channel's Spaces
// below it are; in the current Channel's, in black.
TEST_F(ChannelsInspector, AnotherChannelsNowItemIsWrittenInGreyInItsRowMenu)
{
    ZEVChannelTableView* table = openOnHomeAndWork({"Plan", "Draft"});
    ASSERT_NE(table, nullptr);
    // The black ink of the Now item's words in the menu of that row, as it is drawn.
    const auto blackInkOfNow = [&](int row) {
        QTest::mousePress(table->viewport(), Qt::RightButton, {}, QPoint(40, table->rowViewportPosition(row) + 15));
        pump();
        QMenu* menu = table->channelRowMenu();
        if (!menu || !menu->isVisible()) {
            ADD_FAILURE() << "no row menu";
            return -1;
        }
        QAction* now = nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toLongLong() == 2000009)
                now = a;
        int ink = -1;
        if (now && now->isVisible()) {
            const QImage shown = menu->grab().toImage();
            const QRect r = menu->actionGeometry(now);
            ink = 0;
            // Right of the thumbnail: the words.
            for (int y = r.top() + 1; y < r.bottom(); ++y)
                for (int x = r.left() + 40; x < r.right() - 4; ++x)
                    ink += qGray(shown.pixel(x, y)) < 60;
        } else {
            ADD_FAILURE() << "no Now item";
        }
        menu->close();
        pump();
        return ink;
    };
    // The home Channel, current, in the first row; Work in the second.
    EXPECT_GT(blackInkOfNow(0), 20) << "the current Channel's Now item is written in black";
    EXPECT_EQ(blackInkOfNow(1), 0) << "another Channel's Now item is not written in grey";
}

// With the Channels panel open the arrows walk its list and step the Spaces: typed into the count
// field while a Space is renamed, or into an Object's title on the desk, they move the caret and
// nothing else, and Delete takes a character.
TEST_F(ChannelsInspector, CaretKeysTypedInTheCountFieldOrATitleNeitherWalkTheChannelsNorStepTheSpaces)
{
    ZEVChannelTableView* table = openOnHomeAndWork({"Plan", "Draft"});
    ASSERT_NE(table, nullptr);
    ZEVChannelViewer* v = channels();
    const KELId home = space()->currentChannelInt();
    ASSERT_EQ(ligne(table), 0);
    const KELId maison = nowDesk()->currentBackImageItem()->idInt();
    const auto unmoved = [&](const char* after) {
        EXPECT_EQ(space()->currentChannelInt(), home) << after << " went to the Channels";
        EXPECT_EQ(ligne(table), 0) << after << " walked the list";
        EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur()) << after << " stepped to a past Space";
    };

    typeSpaceName(QString());
    ASSERT_FALSE(HasFatalFailure());
    QLineEdit* field = v->channelView()->countField();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Lagoon"));
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 4);
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
        key(k);
        advance(0.5);
        unmoved(channelsTestKeyName(k).c_str());
        EXPECT_TRUE(v->siEditSpaceName()) << "the rename ended under the keys";
        EXPECT_EQ(field->text(), QStringLiteral("Lagoon"));
    }
    key(Qt::Key_Home);
    key(Qt::Key_Left);
    key(Qt::Key_Delete);
    key(Qt::Key_End);
    key(Qt::Key_Right);
    key(Qt::Key_Backspace);
    advance(0.5);
    unmoved("Home, End, Delete and Backspace");
    EXPECT_EQ(field->text(), QStringLiteral("agoo"));
    key(Qt::Key_Return);
    advance(1.0);
    EXPECT_FALSE(v->siEditSpaceName());
    EXPECT_EQ(spaceTitled("agoo"), qlonglong(maison));

    // An Object's title edited on the desk beside the panel.
    addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
    ZEVItemView* icon = viewTitled(QStringLiteral("notes.txt"));
    ASSERT_NE(icon, nullptr);
    const QPoint p = onScreen(icon->itemImageView()->sceneBoundingRect());
    QTest::mouseMove(canvas(), p);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, p);
    advance(0.5);
    key(Qt::Key_E);
    ASSERT_TRUE(pumpUntil([&] { return space()->selections().isTitleEditedForItem(icon->item()); }));
    QLineEdit* editor = icon->titleEditor();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    const QPointF place = icon->pos();
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
        key(k);
        advance(0.5);
        unmoved(channelsTestKeyName(k).c_str());
        EXPECT_EQ(icon->pos(), place);
        EXPECT_EQ(QApplication::focusWidget(), editor) << "the title edit ended under the keys";
    }
    key(Qt::Key_Escape);
    advance(0.5);
    EXPECT_EQ(liveObjectsTitled("notes.txt").size(), 1u);

    // A preset's name typed in the time bar.
    ZEVRulerPresetButton* preset = bar()->presetButtons()[2];
    QTest::mousePress(preset, Qt::LeftButton, {}, preset->rect().center());
    advance(1.4);
    QTest::mouseRelease(preset, Qt::LeftButton, {}, preset->rect().center());
    pump();
    QTest::mouseClick(preset, Qt::RightButton, {}, preset->rect().center());
    pump();
    ASSERT_TRUE(bar()->presetMenu()->isVisible());
    bar()->presetMenu()->close();
    pump();
    bar()->presetMenuName()->trigger();
    pump();
    QLineEdit* name = bar()->presetTextField();
    ASSERT_EQ(QApplication::focusWidget(), name);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Lunch"));
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
        key(k);
        advance(0.5);
        unmoved(channelsTestKeyName(k).c_str());
        EXPECT_TRUE(bar()->siEditPreset()) << "the rename ended under the keys";
    }
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    key(Qt::Key_Return);
    advance(1.0);
    EXPECT_EQ(dynamic_cast<ZEVStampClass*>(ruler()->stampClass())->nameWithStampInt(2000011), "unch");
    unmoved("the preset's name");

    // The hour of the Search cursor's box, which steps with the arrows.
    click(bar()->searchButton());
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    QTest::mouseClick(hour, Qt::LeftButton, {}, QPoint(4, hour->height() / 2));
    pump();
    if (window()->focusWidget() == hour) {
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Right,
                          Qt::Key_Home, Qt::Key_End}) {
            key(k);
            advance(0.5);
            EXPECT_EQ(space()->currentChannelInt(), home) << channelsTestKeyName(k);
            EXPECT_EQ(ligne(table), 0) << channelsTestKeyName(k);
        }
        key(Qt::Key_Escape);
        advance(0.5);
    } else {
        ADD_FAILURE() << "the cursor's box did not take the keys";
    }
}

// A whole page pasted as a Space name, in the panel's field and in the Rename Space… panel: each
// refuses it and says so, the name stays as it was; the longest name is kept whole.
TEST_F(ChannelsInspector, ASpaceNameTooLongIsRefusedAndSaidWhereverItIsTyped)
{
    const auto [in, len, ids, v] = openOnThreeChannels();
    ASSERT_TRUE(v);
    QLineEdit* field = v->channelView()->countField();
    const KELId maison = nowDesk()->currentBackImageItem()->idInt();
    const QString page = pageOfText(1024 * 1024);

    typeSpaceName(QStringLiteral("Cove"));
    QTest::keyClick(field, Qt::Key_Return);
    advance(1.0);
    ASSERT_EQ(spaceTitled("Cove"), qlonglong(maison));

    std::size_t told = alerts.size();
    typeSpaceName(QString());
    QApplication::clipboard()->setText(page);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return);
    advance(1.0);
    ASSERT_EQ(alerts.size(), told + 1) << "the refusal was not told";
    EXPECT_EQ(alerts.back().message, QStringLiteral("The Space was not renamed."));
    EXPECT_TRUE(alerts.back().informative.contains(QString::number(kLongestName)));
    EXPECT_EQ(spaceTitled("Cove"), qlonglong(maison)) << "the old name was not kept";
    EXPECT_EQ(field->text(), QStringLiteral("3-1 Cove"));

    // The Rename Space… panel: OK says so and the panel waits for a shorter name.
    told = alerts.size();
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Rename Space\u2026"));
    ZEVChannelModifyPanel* modify = v->modifyPanel();
    ASSERT_TRUE(modify && modify->isVisible());
    modify->spaceField()->selectAll();
    QTest::keyClick(modify->spaceField(), Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(modify->okButton(), Qt::LeftButton);
    advance(1.0);
    ASSERT_EQ(alerts.size(), told + 1) << "the refusal was not told";
    EXPECT_EQ(alerts.back().message, QStringLiteral("The name is too long."));
    EXPECT_TRUE(modify->isVisible()) << "the panel closed on a name it did not take";
    EXPECT_EQ(spaceTitled("Cove"), qlonglong(maison));

    const QString longest = page.left(kLongestName - 1) + QLatin1Char('!');
    modify->spaceField()->selectAll();
    QApplication::clipboard()->setText(longest);
    QTest::keyClick(modify->spaceField(), Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(modify->okButton(), Qt::LeftButton);
    advance(1.0);
    EXPECT_EQ(alerts.size(), told + 1);
    EXPECT_FALSE(modify->isVisible());
    EXPECT_EQ(spaceTitled(longest.toStdString()), qlonglong(maison)) << "the longest name was not stored whole";
    EXPECT_FALSE(window()->grab().toImage().isNull());
}

// Ends the test program when the act it guards has not come back in a minute: an act that never
// returns would otherwise hold the whole run until its time is out, and say nothing of where.
class ReturnsWithinAMinute {
public:
    explicit ReturnsWithinAMinute(const char* act)
        : watch_([this, act] {
              std::unique_lock<std::mutex> lock(m_);
              if (!cv_.wait_for(lock, std::chrono::minutes(1), [this] { return done_; })) {
                  std::fprintf(stderr, "%s never returned: the window hangs\n", act);
                  std::abort();
              }
          })
    {
    }
    ~ReturnsWithinAMinute()
    {
        {
            const std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        watch_.join();
    }
    ReturnsWithinAMinute(const ReturnsWithinAMinute&) = delete;
    ReturnsWithinAMinute& operator=(const ReturnsWithinAMinute&) = delete;

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watch_;
};

// With the Channels list focused, Release Now and Retain Now act on the desk's selection, as they
// do when the list is not focused, and they and the Delete key come back: handed back and forth
// between the panel and the front layer, they used to hold the window for good.
TEST_F(ChannelsInspector, TimeCommandsChosenWhileTheListIsFocusedActOnTheDeskAndTheWindowAnswers)
{
    startWithTheBar();
    addHomeFiles({"notes.txt", "plan.txt"}, 1.5);
    const std::vector<KELI*> items = itemsTitled({"notes.txt", "plan.txt"});
    ASSERT_EQ(items.size(), 2u);
    space()->selections().selectIconForItemSet({items[0]}, 0);
    advance(1.0);
    ZEVChannelViewer* v = openFromTheBar();
    ASSERT_TRUE(v && v->siShowInspectView());
    ASSERT_TRUE(focusTheList(v));
    ASSERT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{items[0]});

    const auto open = [&](KELI* item) {
        const Rows r = iconLinks(std::to_string(item->idInt()));
        return !r.empty() && std::stod(r.at(r.size() - 1, 1)) >= KELDateOuverte;
    };
    // Retain Now and Release Now as the Edit menu and the time strip's keys send them.
    ZEVFrontViewer* f = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(f, nullptr);
    {
        const ReturnsWithinAMinute guard("Retain Now");
        f->userRetainNow();
    }
    advance(1.0);
    {
        const ReturnsWithinAMinute guard("Release Now");
        f->userReleaseNow();
    }
    advance(1.0);
    EXPECT_FALSE(open(items[0])) << "the selected icon was not released";
    EXPECT_TRUE(open(items[1])) << "an icon not selected was released";
    ASSERT_TRUE(v->siFirstResponder());

    space()->selections().selectIconForItemSet({items[1]}, 0);
    advance(1.0);
    {
        const ReturnsWithinAMinute guard("the Delete key");
        key(Qt::Key_Backspace);
    }
    advance(1.0);
}

// Where the current Channel has no Space at the active cursor (the Search cursor before its
// first one), the row menu offers no Rename Space: a name typed into the count field there went
// nowhere, without a word. Where it has one, the name typed is taken.
TEST_F(ChannelsInspector, RenameSpaceIsOfferedOnlyWhereTheChannelHasASpaceToTakeTheName)
{
    startWithTheBar();
    const auto [in, len] = placedTimelineSpan();
    KELI* work = showNewChannel("Work");
    ASSERT_NE(work, nullptr);
    seedTwoSpaces(work, {"Past", "Present"}, {QColor(60, 90, 120), QColor(100, 90, 120)}, in, len);
    advance(1.0);
    ZEVChannelViewer* v = openFromTheBar();
    ASSERT_TRUE(v && v->siShowInspectView());
    ZEVChannelTableView* table = v->channelTableView();
    ASSERT_EQ(space()->currentChannelInt(), work->idInt());
    ASSERT_NO_FATAL_FAILURE(chooseRenameSpace(table, ligne(table)));
    ASSERT_TRUE(v->siEditSpaceName());
    QTest::keyClicks(v->channelView()->countField(), QStringLiteral("Harbour"));
    QTest::keyClick(v->channelView()->countField(), Qt::Key_Return);
    advance(1.0);
    EXPECT_EQ(titleLinksTo("Harbour").size(), 1u);

    searchAt(in - 2 * len);
    const int rang = ligne(table);
    ASSERT_GE(rang, 0);
    QMenu* menu = openRowMenu(table, rang);
    ASSERT_NE(menu, nullptr);
    QAction* renommer = renameSpaceItem(menu);
    ASSERT_NE(renommer, nullptr);
    EXPECT_FALSE(renommer->isEnabled()) << "offered for a Space the Channel does not have there";
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(renommer).center());
    pump();
    if (menu->isVisible())
        menu->close();
    pump();
    EXPECT_FALSE(v->siEditSpaceName()) << "a name would be typed for no Space";
}

} // namespace
} // namespace e2e
