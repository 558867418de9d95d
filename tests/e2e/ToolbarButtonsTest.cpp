// The front toolbar's buttons and panels in the running program: Ctrl+N opens Add Documents,
// whose typed path and Return put the file on the desk, and a name that names nothing is told and
// kept; a held Home press runs the Home Time without a menu while a quick one pops the Home menu;
// the Channels menu previews a Channel while the pointer rests on it and Esc brings the first
// back; the new-folder panel refuses a name that would leave its parent or cannot be made, says
// why and keeps the name, and makes the folder it is given; the Calendar menu lists the presets
// and one chosen moves the ruler; the Clean menu lists the earlier Spaces and shows the one
// hovered; the search button pops the Find menu and the toolbar its own menu; the tool menus'
// titles follow the mode.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"

#include "desk/viewer/ZEVCollectViewer.h"
#include "desk/viewer/ZEVDeskBackground.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "ruler/ZEVStampClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontGoToPanel.h"
#include "front/ZEVFrontPanels.h"
#include "front/ZEVFrontToolButtons.h"
#include "front/ZEVFrontViewer.h"
#include "services/ZEVInspectorServices.h"
#include "objects/view/ZEVItemView.h"
#include "inspectors/table/ZEVTableView.h"
#include "inspectors/table/ZEVTypeSelect.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerViewer.h"
#include "space/ZEVConstants.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVSpaceWindow.h"
#include "tests/support/SecondFileSystemMounted.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

namespace e2e {
namespace {

// Fixture for these tests. The recording sound counts each beep in `sound.beeps`, and tests
// compare that count before and after a step. Every accessor looks its widget up again from the
// running space, so it follows whatever the space shows at that moment.
class ToolbarButtons : public E2EWithSound<RecordingSound> {
protected:
    // Any popup still open, for example from a test that stopped while a menu was up, is closed
    // before the base fixture tears down.
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        E2EWithSound::TearDown();
    }
    // Returns null when there is no space yet or its front viewer is not a ZEVFrontViewer.
    // `button()` and the tests dereference it unchecked, so they may only run after `start()`.
    ZEVFrontViewer* front() const { return space() ? dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()) : nullptr; }
    // Finds a toolbar button by its object name, converted from Latin-1. It may return null, which
    // is why the tests assert on the result first.
    ZEVButton* button(const char* name) const { return front()->toolbar()->button(QString::fromLatin1(name)); }
    // Unlike `front()`, this does not check `space()`. The cast gives null when the space has no
    // ZEVCollectViewer, which the tests rely on before anything has been collected.
    ZEVCollectViewer* collect() const { return dynamic_cast<ZEVCollectViewer*>(space()->collectViewer()); }

    // A press on the button held for `seconds` of the virtual clock.
    void press(ZEVButton* b, double seconds)
    {
        // Press and release both land on the button's centre, so the button sees them as one
        // press.
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        // The virtual clock runs between press and release, so the button measures the hold. The
        // tests use 0.2 s for a held press and 0.05 s for a quick one.
        advance(seconds);
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        // Pumping after the release lets a menu the press pops become the active popup before the
        // caller looks for it.
        pump();
    }
    // Returns the first visible top-level widget of type `Panel`, or null. A panel that still
    // exists but is hidden counts as not shown, which is how the tests see a panel close.
    template <class Panel>
    Panel* shownPanel() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<Panel*>(w); p && p->isVisible())
                return p;
        return nullptr;
    }
    // Null when no popup is active or the active popup is not a QMenu.
    QMenu* popup() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // Compares each action's "tag" property as a long long and returns the first match, or null.
    // An action without the property converts to 0.
    static QAction* withTag(QMenu* menu, long tag)
    {
        for (QAction* a : menu->actions())
            if (a->property("tag").toLongLong() == tag)
                return a;
        return nullptr;
    }
    // Parent folders are made first so a nested path can be written. The absolute path it returns
    // is the form the tests compare with `collectObjects()`.
    QString writeFile(const QString& path, const char* text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed open is recorded as a test failure, but the helper still returns the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return QFileInfo(path).absoluteFilePath();
    }
    // The toolbar's own menu, asked for by a right click on its empty part beside the count.
    QMenu* popToolbarMenu()
    {
        // The point sits 2 pixels right of the count field's right edge, at the toolbar's mid
        // height, in toolbar coordinates, so it lands on the bar itself and not on a child.
        ZEVFrontToolbar* bar = front()->toolbar();
        const QPoint empty(bar->countField()->geometry().right() + 2, bar->height() / 2);
        // The event carries both the local point and its global position, as a right click by the
        // mouse would.
        QContextMenuEvent context(QContextMenuEvent::Mouse, empty, bar->mapToGlobal(empty));
        // `sendEvent` delivers the event at once; the pump that follows lets the menu show before
        // `popup()` reads it.
        QApplication::sendEvent(bar, &context);
        pump();
        return popup();
    }
    // Add Documents… opened by its key, as a person opens it.
    ZEVFrontAddPanel* addDocumentsByKey()
    {
        // The panel is found by its type among the top-level windows, not through the front
        // viewer, so this checks what the key really put on screen.
        key(Qt::Key_N, Qt::ControlModifier);
        pump();
        return shownPanel<ZEVFrontAddPanel>();
    }
};

TEST_F(ToolbarButtons, CtrlNOpensAddDocumentsAndATypedPathAndReturnPutTheFileOnTheDesk)
{
    start();
    // The absolute path returned here is what the grid is expected to hold later.
    const QString path = writeFile(home + "/papers/letter.txt", "dear");
    auto* panel = addDocumentsByKey();
    ASSERT_NE(panel, nullptr) << "no Add Documents panel";
    // The title ends in the single ellipsis character U+2026, not three dots.
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Add Documents\u2026"));
    // The panel must be Qt's own dialog. Only then does the "fileNameEdit" child exist to be found
    // and typed into.
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    // Typing key by key, each key counts as a change to the choice.
    QTest::keyClicks(typed, path);
    // The prompt follows the choice 0.1 s after the last change.
    advance(0.15);
    // With the one file typed, the accept label reads as a count of one.
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Add 1 Object"));
    QTest::keyClick(typed, Qt::Key_Return);
    pump();
    EXPECT_EQ(shownPanel<ZEVFrontAddPanel>(), nullptr);
    ASSERT_NE(collect(), nullptr);
    // The message on the assertion says where the file goes.
    ASSERT_TRUE(collect()->siShown()) << "the file goes to the collect grid at the pointer";
    EXPECT_EQ(collect()->collectObjects(), QStringList{path});
    // More files while the grid waits for its place: refused with a beep, the grid's kept.
    const int beeps = sound.beeps;
    // A second start while the grid still holds the first file returns false.
    EXPECT_FALSE(collect()->startWithURLs({writeFile(home + "/papers/other.txt", "x")}, 64, QPointF(10, 10)));
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_EQ(collect()->collectObjects(), QStringList{path});
    // Return in the grid's scroll view places the waiting file. The 0.2 s advance lets the placing
    // finish before the desk is read.
    QTest::keyClick(collect()->scrollView(), Qt::Key_Return);
    advance(0.2);
    // The single placed file is checked by row 0, column 1 of the rows returned, against the
    // file's name.
    const Rows placed = placedObjectsOfType("file");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.at(0, 1), "letter.txt");
}

TEST_F(ToolbarButtons, AddDocumentsTellsANameTypedThatNamesNothingAndKeepsIt)
{
    start();
    const QString path = writeFile(home + "/papers/letter.txt", "dear");
    auto* panel = addDocumentsByKey();
    ASSERT_NE(panel, nullptr);
    auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    // Differs from the written file by one letter, so it names nothing on disk.
    const QString typo = home + "/papers/leter.txt";
    // `setText` puts the whole name in at once, so Return acts on it with no typing in between.
    typed->setText(typo);
    // Counts are taken here so that only the alert and beep from this one Return are measured.
    const std::size_t told = alerts.size();
    const int beeps = sound.beeps;
    QTest::keyClick(typed, Qt::Key_Return);
    pump();
    ASSERT_EQ(alerts.size(), told + 1);
    // The alert quotes only the file's name, not its whole path.
    EXPECT_EQ(alerts.back().message, QStringLiteral("\"leter.txt\" cannot be found."));
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_EQ(shownPanel<ZEVFrontAddPanel>(), panel) << "the panel stays up";
    EXPECT_EQ(typed->text(), typo) << "with the name as typed";
    // `collect()` may still be null because nothing has been collected; the `&&` keeps it from
    // being dereferenced.
    EXPECT_FALSE(collect() && collect()->siShown()) << "nothing goes to the grid";
    // The same panel then takes the real path, showing a refused name leaves it usable.
    typed->setText(path);
    QTest::keyClick(typed, Qt::Key_Return);
    pump();
    EXPECT_EQ(shownPanel<ZEVFrontAddPanel>(), nullptr);
    ASSERT_TRUE(collect() && collect()->siShown());
    EXPECT_EQ(collect()->collectObjects(), QStringList{path});
}

TEST_F(ToolbarButtons, AHeldHomePressRunsTheHomeTimeWithoutAMenuAndAQuickOnePopsTheHomeMenu)
{
    start();
    ZEVRulerViewer* r = ruler();
    ASSERT_NE(r, nullptr);
    // The Search cursor is made active first, so the test can see the held press switch back to
    // the Now cursor.
    r->userChangeActifCurseur(space()->searchCurseur());
    pump();
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    ZEVButton* home = button("btnDeskHome");
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->isVisible());
    // A 0.2 s hold counts as a held press.
    press(home, 0.2);
    // A short extra advance lets anything set to follow the release happen before the check for no
    // menu.
    advance(0.05);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a held press opens no menu";
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur()) << "the Home Time brings the Now cursor";
    EXPECT_EQ(home->state(), 1) << "the desk goes home";
    // Two seconds let the Home Time run out before the quick press, so the two presses are not
    // taken as one.
    advance(2.0);

    // A 0.05 s press is quick; the menu it pops is read right away.
    press(home, 0.05);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "a quick press pops the Home menu";
    EXPECT_EQ(popup->objectName(), "menuBtnDeskHome");
    // While the Home menu is up, the tools report `siZevstoryBrowsing`; after Esc they no longer
    // do.
    EXPECT_TRUE(front()->tools()->siZevstoryBrowsing());
    QTest::keyClick(popup, Qt::Key_Escape);
    pump();
    // The extra 0.1 s after Esc lets the closing settle before the button's state is read.
    advance(0.1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(front()->tools()->siZevstoryBrowsing());
    EXPECT_EQ(home->state(), 0) << "closing the menu puts the button back";
}

TEST_F(ToolbarButtons, HoveringASecondChannelInTheChannelsMenuShowsItAndEscReturnsToTheFirst)
{
    start();
    // The Channel shown at start; Esc must bring this one back.
    const KELId first = space()->currentChannelInt();
    KELI* work = space()->newIdentityNamed("Work");
    ASSERT_NE(work, nullptr);
    // Listed among the Channels from now on, as the Channels inspector lists them.
    KELICurseur* now = space()->nowCurseur();
    // The link runs from the Channel viewer root to the new identity. It starts an hour before the
    // Now cursor's time and ends at `KELDateOuverte`, all at the Now cursor.
    KELI* root = KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, now);
    ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_CHANNEL_VIEWER, root, work, now->now() - 3600,
                                                 KELDateOuverte, now),
              nullptr);
    // A second of the clock lets the space take in the new link. The next assertion shows that
    // adding a Channel does not switch to it.
    advance(1.0);
    ASSERT_EQ(space()->currentChannelInt(), first);
    ZEVButton* up = button("btnChannelUp");
    ZEVButton* down = button("btnChannelDown");
    ASSERT_TRUE(up && down && up->isVisible());
    // A quick press on the Channel-up button pops the shared menu.
    press(up, 0.05);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), "menuBtnUpDown");
    // The Channel-up button's menu opens at the Channel-down button.
    EXPECT_NEAR(popup->x(), down->mapToGlobal(QPoint(0, 0)).x(), 2);
    EXPECT_TRUE(front()->tools()->siChannelBrowsing());
    QAction* workItem = nullptr;
    // The last action whose text contains "Work" is kept.
    for (QAction* a : popup->actions())
        if (a->text().contains(QStringLiteral("Work")))
            workItem = a;
    ASSERT_NE(workItem, nullptr) << "the space controller lists the Channels";
    // Only a move, no click: the hover alone switches the Channel shown.
    QTest::mouseMove(popup, popup->actionGeometry(workItem).center());
    pump();
    EXPECT_EQ(space()->currentChannelInt(), work->idInt()) << "the hovered Channel shows";
    QTest::keyClick(popup, Qt::Key_Escape);
    pump();
    // After Esc and 0.3 s, the first Channel is shown again and both buttons are back at state 0.
    advance(0.3);
    EXPECT_EQ(space()->currentChannelInt(), first) << "Esc returns to the first Channel";
    EXPECT_FALSE(front()->tools()->siChannelBrowsing());
    EXPECT_EQ(up->state(), 0);
    EXPECT_EQ(down->state(), 0);
}

TEST_F(ToolbarButtons, TheNewFolderPanelRefusesANameLeavingItsParentAndMakesTheOneGiven)
{
    start();
    const QString parent = home + "/work";
    QDir().mkpath(parent);
    // Called with a null item, this only opens the panel.
    front()->tools()->userAddNewFolderWithItem(nullptr);
    pump();
    auto* panel = shownPanel<ZEVFrontNewDirPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Add a new Folder\u2026"));
    // The panel is pointed at `home/work`, the parent for every name tried below.
    panel->setDirectory(parent);
    pump();
    // The name field takes the focus 0.3 s later.
    advance(0.35);
    // "../escaped" and ".." would leave the parent, "  " is blank, and "a/b" holds a slash. Each
    // Return must give exactly one beep and leave the same panel up.
    for (const QString& hostile : {QStringLiteral("../escaped"), QStringLiteral(".."), QStringLiteral("  "),
                                   QStringLiteral("a/b")}) {
        const int beeps = sound.beeps;
        panel->nameField()->setText(hostile);
        QTest::keyClick(panel->nameField(), Qt::Key_Return);
        pump();
        EXPECT_EQ(sound.beeps, beeps + 1) << hostile.toStdString();
        EXPECT_EQ(shownPanel<ZEVFrontNewDirPanel>(), panel) << "the panel stays for another name";
    }
    // Neither the escaping nor the slashed name made anything on disk.
    EXPECT_FALSE(QFileInfo::exists(home + "/escaped"));
    EXPECT_FALSE(QFileInfo::exists(parent + "/a"));
    // The spaces around the name are trimmed: the folder made is "Fresh".
    panel->nameField()->setText(QStringLiteral("  Fresh  "));
    QTest::keyClick(panel->nameField(), Qt::Key_Return);
    pump();
    EXPECT_TRUE(QFileInfo(parent + "/Fresh").isDir());
    ASSERT_NE(collect(), nullptr);
    EXPECT_TRUE(collect()->siShown());
    // The new folder goes to the collect grid as its single object.
    EXPECT_EQ(collect()->collectObjects(), QStringList{parent + "/Fresh"});
}

// A folder the system refuses is told in a sentence, not the system's own words.
TEST_F(ToolbarButtons, TheNewFolderPanelTellsInASentenceWhyTheSystemRefusedTheFolder)
{
    // A read-only file system is needed; without one the test is skipped with the reason the
    // support code gives.
    const QString readOnly = tallomer::test::SecondFileSystem::readOnly();
    if (!tallomer::test::kSecondFileSystem || readOnly.isEmpty())
        GTEST_SKIP() << "no read-only file system: " << tallomer::test::SecondFileSystem::why().toStdString();
    start();
    front()->tools()->userAddNewFolderWithItem(nullptr);
    pump();
    auto* panel = shownPanel<ZEVFrontNewDirPanel>();
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(readOnly);
    pump();
    advance(0.35);
    // Alerts are cleared so the wait below can end only on this attempt's alert.
    alerts.clear();
    panel->nameField()->setText(QStringLiteral("Plans"));
    QTest::keyClick(panel->nameField(), Qt::Key_Return);
    // The refusal may be reported only after several pumps, so the test waits on the condition and
    // asserts that it came.
    ASSERT_TRUE(pumpUntil([this] { return !alerts.empty(); }));
    EXPECT_EQ(alerts.back().message, QStringLiteral("The new folder could not be made."));
    // The informative text names the parent by its last path component, taken with
    // `QDir::dirName`.
    EXPECT_EQ(alerts.back().informative, QStringLiteral("\"Plans\" could not be made in \"%1\". Its disk can only be read.")
                                             .arg(QDir(readOnly).dirName()));
    EXPECT_EQ(shownPanel<ZEVFrontNewDirPanel>(), panel) << "the panel stays for another folder";
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Plans"));
    EXPECT_FALSE(QFileInfo::exists(readOnly + "/Plans"));
}

TEST_F(ToolbarButtons, TheNewFolderPanelTellsWhyANameCannotBeMadeAndKeepsTheNameAsTyped)
{
    start();
    const QString parent = home + "/work";
    // An existing subfolder is made in advance for the duplicate name case.
    QDir().mkpath(parent + "/Existing");
    front()->tools()->userAddNewFolderWithItem(nullptr);
    pump();
    auto* panel = shownPanel<ZEVFrontNewDirPanel>();
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(parent);
    pump();
    QLineEdit* name = panel->nameField();
    // The user types at once, before the field takes the focus on its own.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QStringLiteral("Plan"));
    // After the field takes the focus on its own at 0.3 s, the next key must append to "Plan". The
    // focus step must not select or replace what was typed.
    advance(0.35);
    QTest::keyClicks(name, QStringLiteral("s"));
    EXPECT_EQ(name->text(), QStringLiteral("Plans")) << "the late focus keeps what was typed";

    // Each entry pairs a name typed with the informative text it must give. The 300-character name
    // is over the 255-byte limit the text states.
    const struct {
        QString typed;
        QString told;
    } bad[] = {
        {QStringLiteral("Existing"), QStringLiteral("\"Existing\" already exists in \"work\".")},
        {QString(300, QLatin1Char('n')), QStringLiteral("The name is too long: a folder name holds at most 255 bytes.")},
        {QStringLiteral("   "), QStringLiteral("Type a name for the new folder.")},
        {QStringLiteral("a/b"), QStringLiteral("A folder name cannot contain \"/\".")},
    };
    // For each name: exactly one alert with the same message and its own informative text, one
    // beep, the same panel still up, and the field unchanged.
    for (const auto& [typed, told] : bad) {
        const std::size_t before = alerts.size();
        const int beeps = sound.beeps;
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
        pump();
        ASSERT_EQ(alerts.size(), before + 1) << typed.toStdString();
        EXPECT_EQ(alerts.back().message, QStringLiteral("The new folder could not be made."));
        EXPECT_EQ(alerts.back().informative, told);
        EXPECT_EQ(sound.beeps, beeps + 1);
        EXPECT_EQ(shownPanel<ZEVFrontNewDirPanel>(), panel) << "the panel stays up";
        EXPECT_EQ(name->text(), typed) << "the name stays as typed";
    }
    // Only the folder made in advance is in the parent, so no refused name created anything.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Existing"});
    EXPECT_FALSE(collect() && collect()->siShown());

    // A valid name then makes the folder, closes the panel and puts the folder in the collect
    // grid.
    name->setText(QStringLiteral("Plans"));
    QTest::keyClick(name, Qt::Key_Return);
    pump();
    EXPECT_TRUE(QFileInfo(parent + "/Plans").isDir());
    EXPECT_EQ(shownPanel<ZEVFrontNewDirPanel>(), nullptr);
    ASSERT_NE(collect(), nullptr);
    EXPECT_EQ(collect()->collectObjects(), QStringList{parent + "/Plans"});
}

TEST_F(ToolbarButtons, TheCalendarMenuListsThePresetsAndOneChosenMovesTheRuler)
{
    start();
    // The ruler's stamp class, cast to reach its presets. The cast gives null if it is not a
    // ZEVStampClass.
    auto* presets = dynamic_cast<ZEVStampClass*>(ruler()->stampClass());
    ASSERT_NE(presets, nullptr);
    // Stores a preset under 2000011; an empty optional would mean it was not stored.
    ASSERT_TRUE(presets->savePresetWithStampInt(2000011, false).has_value());
    KELIContexte* n = space()->nowCurseur()->contexte();
    // The Now context's `offsetIn` before the move; the preset must bring it back here.
    const double in = n->offsetIn();
    // The Now cursor's past widened by an hour.
    ASSERT_TRUE(ruler()->userInitieDeplacementCurseur());
    ruler()->setCurseurEnDeplacement(space()->nowCurseur());
    ruler()->userPlaceContexteIn(-3600);
    ruler()->userTermineDeplacementCurseur();
    pump();
    // The offset must now be about 3600 s lower, within 1 s.
    ASSERT_NEAR(n->offsetIn(), in - 3600, 1);

    ZEVButton* calendar = button("btnCalandarPanel");
    ASSERT_TRUE(calendar && calendar->isVisible());
    press(calendar, 0.05);
    QMenu* menu = popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "menuBtnCalandarPanel");
    // The presets are found by their tags; the tag 2000011 entry is the one stored above.
    QAction* home = withTag(menu, 2000009);
    QAction* third = withTag(menu, 2000011);
    QAction* fourth = withTag(menu, 2000012);
    ASSERT_TRUE(home && third && fourth) << "the presets are listed";
    EXPECT_TRUE(home->isEnabled());
    EXPECT_TRUE(third->isEnabled()) << "a stored preset can be called";
    // The 2000012 entry was never stored, so it is listed but disabled.
    EXPECT_FALSE(fourth->isEnabled()) << "an empty one cannot";
    EXPECT_EQ(third->isChecked(), false) << "the Now cursor has left the preset";
    // Clicking the stored preset closes the menu. The 2 s advance lets the ruler finish moving.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(third).center());
    pump();
    advance(2.0);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_NEAR(n->offsetIn(), in, 0.01) << "the preset brings the ruler back";
    EXPECT_EQ(calendar->state(), 0);
}

TEST_F(ToolbarButtons, TheCleanMenuListsTheEarlierSpacesAndHoveringOneShowsItUntilThePointerLeaves)
{
    start();
    // Writes a solid-colour 160 by 100 image to `home`, adds it to the desk, and returns the item
    // whose view bears the file's name. It returns null if no view has that name.
    auto place = [&](const QString& name, Qt::GlobalColor colour) -> KELI* {
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = home + "/" + name;
        EXPECT_TRUE(image.save(path));
        addFiles({path}, 2.0);
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            if (v->itemTitle() == name)
                return v->item();
        return nullptr;
    };
    KELI* first = place("first.png", Qt::darkBlue);
    KELI* second = place("second.png", Qt::darkGreen);
    ASSERT_TRUE(first && second);
    ZEVDeskBackground& back = nowDesk()->background();
    // The back changes to the first image, and 60 s later to the second. The first Space is then
    // about a minute older than Now.
    ASSERT_TRUE(back.userChangeBackWithImageItem(first, nullptr, KELOBJECT_SCALE_IN, clock.now()));
    advance(60);
    ASSERT_TRUE(back.userChangeBackWithImageItem(second, nullptr, KELOBJECT_SCALE_IN, clock.now()));
    advance(60);
    ASSERT_EQ(space()->actifCurseur(), space()->nowCurseur());

    ZEVButton* clean = button("btnDeskClean");
    ASSERT_TRUE(clean && clean->isVisible());
    press(clean, 0.05);
    QMenu* menu = popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "menuBtnClean");
    EXPECT_EQ(clean->state(), 1);
    QAction* earlier = nullptr;
    // An earlier Space's entry carries the "ZEVSpacesMenuAction" property, and its text names the
    // picture.
    for (QAction* a : menu->actions())
        if (a->property("ZEVSpacesMenuAction").isValid() && a->text().contains(QStringLiteral("first.png")))
            earlier = a;
    ASSERT_NE(earlier, nullptr) << "the earlier Space is listed";
    EXPECT_FALSE(earlier->icon().isNull()) << "with its picture";
    QTest::mouseMove(menu, menu->actionGeometry(earlier).center());
    pump();
    // Hovering the entry makes the Search cursor active, at a time more than 60 s before Now.
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur()) << "the hovered Space shows at its date";
    EXPECT_LT(space()->searchCurseur()->now(), space()->nowCurseur()->now() - 60);
    // Over a clean entry the desk comes back to Now.
    QTest::mouseMove(menu, menu->actionGeometry(withTag(menu, 40)).center());
    pump();
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur());
    QTest::mouseMove(menu, menu->actionGeometry(earlier).center());
    pump();
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur());
    // Esc closes the menu, brings Now back, returns the button to 0 and ends Space browsing.
    QTest::keyClick(menu, Qt::Key_Escape);
    pump();
    advance(0.3);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(space()->actifCurseur(), space()->nowCurseur()) << "Esc brings Now back";
    EXPECT_EQ(clean->state(), 0);
    EXPECT_FALSE(front()->tools()->siSpaceBrowsing());
}

TEST_F(ToolbarButtons, TheSearchButtonPopsTheFindMenuTheToolbarItsOwnAndToolMenusFollowTheMode)
{
    start();
    ZEVButton* find = button("searchButton");
    ASSERT_TRUE(find && find->isVisible());
    // The field is looked up again on each call and counts as hidden when there is none.
    auto fieldShown = [&] {
        QLineEdit* field = front()->selectionTableView()->typeSelect()->field();
        return field && field->isVisible();
    };
    // A held press shows the list's search field, with no menu.
    ASSERT_FALSE(fieldShown());
    // The held 0.2 s press shows the search field and opens no menu.
    press(find, 0.2);
    advance(0.05);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(fieldShown());
    // Half a second between the presses keeps them apart.
    advance(0.5);
    // A quick one puts the field away and pops the Find menu.
    press(find, 0.05);
    QMenu* menu = popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "menuBtnFind");
    EXPECT_FALSE(fieldShown());
    EXPECT_EQ(find->state(), 1);
    // The tags are checked against what the Find menu must show. The 22030 entry is disabled
    // because nothing is selected.
    EXPECT_EQ(withTag(menu, 22000)->text(), "Find Objects");
    EXPECT_FALSE(withTag(menu, 22030)->isEnabled()) << "nothing selected to find in the Channels";
    EXPECT_FALSE(withTag(menu, 22001)->icon().isNull()) << "the application gives the holders' pictures";
    // Its Find Objects shows the field again.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(withTag(menu, 22000)).center());
    pump();
    EXPECT_TRUE(fieldShown());
    EXPECT_EQ(find->state(), 0);

    // The toolbar's own menu lists the header views' switches and the Channels.
    menu = popToolbarMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "menuFrontToolbar");
    EXPECT_TRUE(withTag(menu, 5)->isChecked()) << "the toolbar is open";
    bool channel = false;
    for (QAction* a : menu->actions())
        channel = channel || a->property("userGotoChannel").toBool();
    EXPECT_TRUE(channel) << "the Channels are listed";
    EXPECT_FALSE(front()->tools()->siChannelBrowsing()) << "the toolbar's menu browses without the Channel buttons";
    QTest::keyClick(menu, Qt::Key_Escape);
    pump();
    advance(0.1);

    // In Title mode the Icon tool's menu carries the Title selection over.
    front()->menuModeTitle();
    pump();
    ASSERT_EQ(front()->frontMode(), 1);
    // The menu is taken before the press, so the test can check that this very menu is the one
    // shown.
    QMenu* icons = front()->toolMenu(0);
    press(front()->modeButton(0), 0.05);
    ASSERT_TRUE(icons->isVisible());
    QStringList titles;
    for (QAction* a : icons->actions())
        if (a->property("toolEntry").toString() == "copy" || a->property("toolEntry").toString() == "and")
            titles << a->text() + (a->isEnabled() ? "+" : "-");
    EXPECT_EQ(titles, (QStringList{"Copy Title Selections+", "And Title Selections-"}));
    // The mode button is at state -1 while its menu is up, and back at 0 after Esc.
    EXPECT_EQ(front()->modeButton(0)->state(), -1);
    QTest::keyClick(icons, Qt::Key_Escape);
    pump();
    EXPECT_EQ(front()->modeButton(0)->state(), 0);

    // In Link mode with links selected and no node, the Link tool can still deselect them.
    for (const char* name : {"left.txt", "right.txt"}) {
        QFile f(home + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(secondStart({home + "/left.txt", home + "/right.txt"}), 0);
    advance(1.0);
    ASSERT_TRUE(viewTitled("left.txt") && viewTitled("right.txt"));
    // A pair of the two items; selecting it as a link leaves no node selected and one link
    // selected.
    ZEVItemPair pair(viewTitled("left.txt")->item(), viewTitled("right.txt")->item());
    front()->menuModeLink();
    pump();
    space()->selections().selectLinkForLinkSet({&pair});
    ASSERT_TRUE(space()->selections().selectedNodeItemSet().empty());
    ASSERT_EQ(space()->selections().selectedLinks().size(), 1u);
    // The Link mode's tool menu and mode button are both at index 3.
    QMenu* links = front()->toolMenu(3);
    press(front()->modeButton(3), 0.05);
    ASSERT_TRUE(links->isVisible());
    QAction* deselect = nullptr;
    // The last action marked "deselect" is kept.
    for (QAction* a : links->actions())
        if (a->property("toolEntry").toString() == "deselect")
            deselect = a;
    ASSERT_NE(deselect, nullptr);
    EXPECT_TRUE(deselect->isEnabled()) << "only links selected";
    QTest::mouseClick(links, Qt::LeftButton, {}, links->actionGeometry(deselect).center());
    pump();
    EXPECT_TRUE(space()->selections().selectedLinks().empty()) << "chosen, it deselects them";
}

// The mode buttons' titles are counts, blank for a mode with nothing selected: each wears its
// mode's badge, so that the four can be told apart, and the count still reads beside it.
TEST_F(ToolbarButtons, TheFourModeButtonsWearDifferentBadgesAndTheIconsCountBesideItsBadge)
{
    start();
    // Counts the columns in [from, to), clamped to the image width, that hold at least one pixel
    // with grey below 90. Two rows at the top and bottom are skipped. The `break` makes a column
    // count once: dark pixels at y=5 and y=9 add 1.
    auto darkColumns = [](const QImage& image, int from, int to) {
        int n = 0;
        for (int x = from; x < std::min(to, image.width()); ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (qGray(image.pixel(x, y)) < 90) {
                    ++n;
                    break;
                }
        return n;
    };
    std::vector<QImage> shots;
    // Each of the four shots needs at least two dark columns in its first 24 pixels. It is also
    // compared with every earlier shot, so all pairs of the four must differ.
    for (int m = 0; m < 4; ++m) {
        ZEVButton* b = front()->modeButton(m);
        ASSERT_TRUE(b && b->isVisible()) << m;
        const QImage shot = b->grab().toImage();
        EXPECT_GE(darkColumns(shot, 0, 24), 2) << "mode " << m << " shows a badge at its left";
        for (const QImage& other : shots)
            EXPECT_TRUE(shot != other) << "mode " << m << " looks like another mode";
        shots.push_back(shot);
    }
    // With the Icons count at "0", the columns right of 24 hold ink. The Titles button, with
    // nothing selected, has none there.
    ASSERT_EQ(front()->modeButton(0)->text(), "0");
    EXPECT_GT(darkColumns(shots[0], 24, shots[0].width()), 2) << "the Icons count reads beside its badge";
    EXPECT_EQ(darkColumns(shots[1], 24, shots[1].width()), 0) << "nothing selected in Titles: no count";
}

TEST_F(ToolbarButtons, TheGoToPanelCentresTheTimeLineOnTheSearchCursorAndItsWheelAndTheAddPanelsMoveIt)
{
    start();
    // The time line's context; `nowIn` and `nowOut` bound the time it shows.
    KELIContexte* tl = space()->tlContexte();
    ASSERT_NE(tl, nullptr);
    KELICurseur* search = space()->searchCurseur();
    ruler()->userChangeActifCurseur(search);
    pump();
    // The time line slides ten days back: the Search cursor is out of view.
    ASSERT_TRUE(ruler()->userInitieDeplacementCurseur());
    // 864000 s is ten days, the same for both arguments, inside the same start and end of a move
    // as the ruler needs.
    ruler()->userPlaceRulerOffsetIn(-864000, -864000);
    ruler()->userTermineDeplacementCurseur();
    advance(0.5);
    // The context is placed before its bounds are read, here and after each later step.
    tl->placeToi();
    // The Search cursor now lies after the line's right end, out of view.
    ASSERT_GT(search->now(), tl->nowOut());
    front()->tools()->menuGoToPanel();
    pump();
    ZEVFrontGoToPanel* panel = front()->tools()->goToPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    // The Search kind, lit already, clicked again: the time line centres on the cursor, no beep.
    const int beeps = sound.beeps;
    // The button tagged 2 is the Search kind.
    QTest::mouseClick(panel->buttonWithTag(2), Qt::LeftButton);
    advance(0.5);
    tl->placeToi();
    EXPECT_EQ(sound.beeps, beeps);
    // The line's middle must lie within 5% of its span from the cursor; a ten-day span allows half
    // a day.
    EXPECT_NEAR((tl->nowIn() + tl->nowOut()) / 2.0, search->now(), (tl->nowOut() - tl->nowIn()) * 0.05);
    // Clicked again with the cursor in view: a beep, and nothing moves.
    const double out = tl->nowOut();
    QTest::mouseClick(panel->buttonWithTag(2), Qt::LeftButton);
    advance(0.5);
    EXPECT_EQ(sound.beeps, beeps + 1);

    // The wheel over the panel moves the time line.
    auto wheel = [&](QWidget* w) {
        const QPointF at(5, 5);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(-1200, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        advance(0.5);
        tl->placeToi();
    };
    wheel(panel);
    EXPECT_NE(tl->nowOut(), out) << "the go-to panel's wheel";
    front()->tools()->menuGoToPanel();
    pump();

    // And over the Add Documents panel.
    auto* add = addDocumentsByKey();
    ASSERT_NE(add, nullptr);
    // The line's end before the wheel over the Add panel.
    const double before = tl->nowOut();
    wheel(add);
    EXPECT_NE(tl->nowOut(), before) << "the Add panel's wheel";
    // Rejecting closes the Add panel so it is not left open.
    add->reject();
    pump();
}


TEST_F(ToolbarButtons, TheToolbarsMenusNameTheTimelineSwitchAsTheViewMenuDoes)
{
    start();
    // The toolbar is opened if closed; the second of clock lets it show.
    if (front()->siToolbarClosed())
        front()->userToggleToolbar();
    advance(1.0);
    QMenu* view = openMenu(KELMainMenu::kMenuView);
    ASSERT_NE(view, nullptr);
    // The View menu item tagged 3 gives the name that both toolbar menus must repeat.
    const QString name = menuItemTagged(view, 3)->text();
    // The View menu is closed before the button press, so only one popup is up at a time.
    view->close();
    pump();
    EXPECT_EQ(name.toStdString(), "Timeline");
    // The go-to panel button's menu.
    press(button("btnGoToPanel"), 0.05);
    QMenu* menu = popup();
    ASSERT_NE(menu, nullptr);
    // In the go-to panel button's menu, the entry tagged 2 carries that name.
    EXPECT_EQ(withTag(menu, 2)->text(), name);
    QTest::keyClick(menu, Qt::Key_Escape);
    pump();
    // The toolbar's own menu.
    menu = popToolbarMenu();
    ASSERT_TRUE(menu && menu->objectName() == QStringLiteral("menuFrontToolbar"));
    // In the toolbar's own menu it is the entry tagged 3.
    EXPECT_EQ(withTag(menu, 3)->text(), name);
    QTest::keyClick(menu, Qt::Key_Escape);
    pump();
}

TEST_F(ToolbarButtons, TheFilterButtonShowsTheFunnelOfTheFiltersModeNotAnEmptyBox)
{
    start();
    // A file is added and Ctrl+A selects it; half a second later the Filter button is shown.
    addHomeFiles({QStringLiteral("note.txt")});
    key(Qt::Key_A, Qt::ControlModifier);
    advance(0.5);
    ZEVButton* filter = button("btnActionFilter");
    ASSERT_TRUE(filter && filter->isVisible()) << "an Object selected shows the Filter button";
    // The rows of dark ink the button shows, by their width, from its top to its bottom.
    const QImage shot = filter->grab().toImage();
    std::vector<int> widths;
    // Each row inside a 2-pixel border gives the span from its first to its last pixel with grey
    // below 90. Dark at x=4 through 13 gives 10, and a row with no dark pixel is left out.
    for (int y = 2; y < shot.height() - 2; ++y) {
        int first = -1, last = -1;
        for (int x = 2; x < shot.width() - 2; ++x)
            if (qGray(shot.pixel(x, y)) < 90) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first >= 0)
            widths.push_back(last - first + 1);
    }
    // At least six rows of ink are needed before the shape is judged.
    ASSERT_GE(widths.size(), 6u) << "the Filter button shows no picture";
    // A funnel: wide at its mouth, a narrow stem below; a box left empty is as wide at both ends.
    EXPECT_LT(widths.back() * 2, widths.front()) << "the Filter button shows a box, not a funnel";
    // The Filter button's icon and the Filters mode button's icon (mode 2) must give the same
    // 18-pixel image.
    EXPECT_EQ(filter->icon().pixmap(18).toImage(),
              QIcon(front()->modeButton(2)->icon()).pixmap(18).toImage())
        << "the Filter button and the Filters mode button show different funnels";
}

} // namespace
} // namespace e2e
