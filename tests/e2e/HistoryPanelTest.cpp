// The history's panel in the running program, reached from the History menu with the mouse: each
// step back previews an older place, and Cancel returns to where the stroll began (Select keeps
// the place shown), however the History menu that started it closed around the panel; closing
// the panel's window is a Cancel. A Space's name shows in the History menu as it was typed. Tab
// reaches both of the panel's buttons without taking its arrows.

#include "tests/e2e/E2EFixture.h"
#include "tests/support/DrawnWidth.h"

#include "app/menu/KELMainMenu.h"
#include "app/space/ZEVSpaceAdapter.h"
#include "engine/KELICurseur.h"
#include "inspectors/channels/ZEVChannelModifyPanel.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "ruler/ZEVMarkHistoryViewer.h"
#include "ruler/ZEVMarkScannPanel.h"
#include "ruler/ZEVRulerPresetButton.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <string>

namespace e2e {
namespace {

class HistoryPanel : public E2EWithSound<RecordingSound> {
protected:
    // The visible range, from the Now cursor's moment, which runs with the clock.
    struct Range {
        double in = 0, out = 0;
    };
    Range range() const
    {
        const double t = space()->nowCurseur()->now();
        return {space()->tlContexte()->nowIn() - t, space()->tlContexte()->nowOut() - t};
    }
    static void expectRange(const Range& r, const Range& expected, const char* what)
    {
        EXPECT_NEAR(r.in, expected.in, 1) << what;
        EXPECT_NEAR(r.out, expected.out, 1) << what;
    }

    ZEVRulerPresetButton* preset(int n) const { return bar()->presetButtons()[std::size_t(n - 1)]; }
    // A press held on a preset button for that long on the virtual clock.
    void hold(ZEVRulerPresetButton* b, double seconds)
    {
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        advance(seconds);
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        pump();
    }

    // History ▸ Back chosen with the mouse; `inPanel` runs once the history's panel runs modally,
    // and must end it. False when the panel never showed.
    bool backIntoThePanel(const std::function<void(ZEVMarkScannPanel*)>& inPanel)
    {
        QMenu* m = openMenu(KELMainMenu::kMenuHistory);
        if (!m)
            return false;
        QAction* back = nullptr;
        for (QAction* a : m->actions())
            if (a->text().remove('&') == QStringLiteral("Back"))
                back = a;
        if (!back || !back->isEnabled()) {
            ADD_FAILURE() << "no History ▸ Back to choose";
            return false;
        }
        bool shown = false;
        // Looked for at every turn of the loop, which the panel's own loop runs.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* panel = qobject_cast<ZEVMarkScannPanel*>(QApplication::activeModalWidget());
            if (!panel)
                return;
            watch.stop();
            shown = true;
            inPanel(panel);
        });
        watch.start();
        const QPoint p = m->actionGeometry(back).center();
        QTest::mouseMove(m, p);
        QTest::mouseClick(m, Qt::LeftButton, {}, p);
        pump();
        watch.stop();
        return shown;
    }
    // Preset 2 holds the range of the start; the week comes from the Time menu, then the preset
    // brings the start's range back: two places the history keeps. Answers the two ranges.
    std::pair<Range, Range> startAndWeek()
    {
        hold(preset(2), 1.8);
        const Range start = range();
        chooseMenuItemTitled(KELMainMenu::kMenuTime, QStringLiteral("Zoom Now to This Week"));
        advance(2);
        const Range week = range();
        EXPECT_GT(week.out - week.in, 3 * 86400.0);
        hold(preset(2), 0.1);
        advance(2);
        expectRange(range(), start, "preset 2 called");
        EXPECT_GE(space()->markHistoryViewer()->markObjects().size(), 2u);
        return {start, week};
    }
    void press(ZEVMarkScannPanel* panel, const char* name)
    {
        auto* b = panel->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(HistoryPanel, CancelReturnsToThePlaceTheStrollBeganAndSelectKeepsThePlaceShown)
{
    startWithTheBar();
    const std::pair<Range, Range> places = startAndWeek();
    const Range start = places.first, week = places.second;
    ASSERT_FALSE(HasFailure());
    const QString here = space()->markHistoryViewer()->markObjects().front()->zevpString();

    // Back shows the week; Cancel goes back to preset 2's range.
    bool previewed = false;
    EXPECT_TRUE(backIntoThePanel([&](ZEVMarkScannPanel* panel) {
        advance(0.5);
        expectRange(range(), week, "the older place previewed");
        previewed = true;
        press(panel, "CancelButton");
    }));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    advance(0.5);
    expectRange(range(), start, "Cancel returns to where the stroll began");
    EXPECT_TRUE(space()->initialZevpString().isEmpty()) << "the stroll is over";
    EXPECT_EQ(dynamic_cast<ZEVMarkHistoryViewer*>(space()->markHistoryViewer())->scannIndex(), 0);
    EXPECT_EQ(space()->markHistoryViewer()->markObjects().front()->zevpString(), here)
        << "the place the stroll began is still the current one";

    // Select keeps the week, which becomes the current place.
    EXPECT_TRUE(backIntoThePanel([&](ZEVMarkScannPanel* panel) {
        advance(0.5);
        press(panel, "SelectButton");
    }));
    advance(0.5);
    expectRange(range(), week, "Select keeps the place shown");
    EXPECT_NE(space()->markHistoryViewer()->markObjects().front()->zevpString(), here);
    EXPECT_TRUE(ruler()->siAccepteDeplacement());
}

// A History mark chosen while the ruler still moves to a preset is refused with a beep: its
// preview as the pointer reached it and the choice are one refusal, heard once. Before, the
// choice beeped a second time.
TEST_F(HistoryPanel, AMarkChosenWhileTheRulerMovesIsRefusedWithOneBeep)
{
    startWithTheBar();
    startAndWeek();
    ASSERT_FALSE(HasFailure());
    // The week, then preset 2 called: the ruler moves back for a while.
    const auto chooseAMarkWhileTheRulerMoves = [this] {
        chooseMenuItemTitled(KELMainMenu::kMenuTime, QStringLiteral("Zoom Now to This Week"));
        ASSERT_TRUE(advanceUntil([this] { return ruler()->siAccepteDeplacement(); }, 0.05, 5));
        hold(preset(2), 0.1);
        advance(0.2);
        ASSERT_FALSE(ruler()->siAccepteDeplacement()) << "the ruler moves to the preset";
        QMenu* m = openMenu(KELMainMenu::kMenuHistory);
        ASSERT_NE(m, nullptr);
        QAction* mark = nullptr;
        for (QAction* a : m->actions())
            if (!mark && a->property("userGotoHistory").toBool())
                mark = a;
        ASSERT_NE(mark, nullptr);
        chooseInMenu(m, mark);
        ASSERT_FALSE(ruler()->siAccepteDeplacement()) << "chosen while the ruler still moved";
        ASSERT_TRUE(advanceUntil([this] { return ruler()->siAccepteDeplacement(); }, 0.05, 5));
        advance(0.5);
    };
    const int before = sound.beeps;
    chooseAMarkWhileTheRulerMoves();
    EXPECT_EQ(sound.beeps, before + 1);

    // A preview refused in an earlier move does not silence the next refusal.
    chooseAMarkWhileTheRulerMoves();
    EXPECT_EQ(sound.beeps, before + 2);
}

// A Channel's name is the user's text: one that looks like markup is drawn with its brackets,
// as typed, not taken as formatting.
TEST_F(HistoryPanel, AChannelNameThatLooksLikeMarkupShowsAsTypedInThePanel)
{
    startWithTheBar();
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QStringLiteral("Rename Channel\u2026"));
    advance(1.0);
    auto* channels = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ZEVChannelModifyPanel* p = channels ? channels->modifyPanel() : nullptr;
    ASSERT_TRUE(p && p->isVisible());
    p->channelField()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(p->channelField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(p->channelField(), QStringLiteral("<b>Work</b>"));
    click(p->okButton());
    advance(1.0);
    ASSERT_FALSE(p->isVisible());
    startAndWeek();
    ASSERT_FALSE(HasFailure());

    QString text;
    int drawn = 0;
    EXPECT_TRUE(backIntoThePanel([&](ZEVMarkScannPanel* panel) {
        advance(0.5);
        if (auto* label = panel->findChild<QLabel*>(QStringLiteral("MessageTextField"))) {
            text = label->text();
            drawn = tallomer::test::drawnWidth(label);
            const QFontMetrics metrics(label->font());
            EXPECT_GE(drawn, metrics.horizontalAdvance(text) - metrics.horizontalAdvance(QStringLiteral("<b>")))
                << "the name is drawn as formatting, without its brackets";
        }
        press(panel, "CancelButton");
    }));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Work</b>"))) << text.toStdString();
    EXPECT_GT(drawn, 0);
}

TEST_F(HistoryPanel, ClosingThePanelsWindowReturnsToThePlaceTheStrollBeganAsCancelDoes)
{
    startWithTheBar();
    const std::pair<Range, Range> places = startAndWeek();
    const Range start = places.first, week = places.second;
    ASSERT_FALSE(HasFailure());
    const QString here = space()->markHistoryViewer()->markObjects().front()->zevpString();
    EXPECT_TRUE(backIntoThePanel([&](ZEVMarkScannPanel* panel) {
        advance(0.5);
        expectRange(range(), week, "the older place previewed");
        // The window manager's close button.
        panel->close();
    }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    advance(0.5);
    expectRange(range(), start, "the close returns to where the stroll began");
    EXPECT_TRUE(space()->initialZevpString().isEmpty()) << "the stroll is over";
    EXPECT_EQ(space()->markHistoryViewer()->markObjects().front()->zevpString(), here);
}

// A Space named with what looks like a placeholder keeps it in the History menu: the count of
// selected icons went into the name's "%2" and the name lost its own.
TEST_F(HistoryPanel, ASpaceNameHoldingAPercentSignShowsWholeInTheHistoryMenu)
{
    start();
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Rename Space\u2026"));
    advance(1.0);
    auto* channels = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ZEVChannelModifyPanel* p = channels ? channels->modifyPanel() : nullptr;
    ASSERT_TRUE(p && p->isVisible());
    p->spaceField()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(p->spaceField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(p->spaceField(), QStringLiteral("Plan %2 of %1"));
    click(p->okButton());
    advance(1.0);
    ASSERT_FALSE(p->isVisible());

    addHomeFiles({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    const std::vector<KELI*> two = itemsTitled({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    ASSERT_EQ(two.size(), 2u);
    space()->selections().selectIconForItemSet(two, nullptr);
    // The end of a cursor's move records the place, with the two icons; a second place after it
    // puts that one in the menu.
    ZEVRulerViewerServices* r = space()->rulerViewer();
    for (double by : {-3600.0, 3600.0}) {
        ASSERT_TRUE(r->userInitieDeplacementCurseur());
        r->userPlaceCurseurEtRulerOffset(by);
        r->userTermineDeplacementCurseur();
        advance(1.0);
        space()->selections().deselectAllIcons();
    }
    QMenu* m = openMenu(KELMainMenu::kMenuHistory);
    ASSERT_NE(m, nullptr);
    QStringList texts;
    for (QAction* a : m->actions())
        texts << a->text();
    m->close();
    EXPECT_TRUE(texts.filter(QStringLiteral("Plan %2 of %1 - 2 Icons")).size() == 1) << texts.join(" / ").toStdString();
}

// Tab and Shift+Tab walk Cancel and Select; the arrows still step through the history whichever
// button has the keys, and Space presses the one reached.
TEST_F(HistoryPanel, TabReachesBothButtonsWhileTheArrowsStayThePanels)
{
    startWithTheBar();
    const std::pair<Range, Range> places = startAndWeek();
    const Range start = places.first, week = places.second;
    ASSERT_FALSE(HasFailure());
    // The week is the calendar's: seen from the Now cursor, which runs on, it moves a little.
    const auto expectWeek = [&week](const Range& r, const char* what) {
        EXPECT_NEAR(r.in, week.in, 3600) << what;
        EXPECT_NEAR(r.out, week.out, 3600) << what;
    };
    // A third place, so that Back has an older one to step to: the week again.
    chooseMenuItemTitled(KELMainMenu::kMenuTime, QStringLiteral("Zoom Now to This Week"));
    advance(2);
    expectWeek(range(), "the week again");
    const auto typed = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the keys go nowhere";
        QTest::keyClick(focus, k, m);
    };
    bool reached = false;
    EXPECT_TRUE(backIntoThePanel([&](ZEVMarkScannPanel* panel) {
        advance(0.5);
        expectRange(range(), start, "the older place previewed");
        // Whichever button has the keys at first, Tab and Shift+Tab reach the other and come back.
        QWidget* first = QApplication::focusWidget();
        const bool onAButton = first == panel->selectButton() || first == panel->cancelButton();
        EXPECT_TRUE(onAButton) << "the keys are on no button";
        if (!onAButton) {
            panel->buttonCancel();
            return;
        }
        typed(Qt::Key_Tab);
        QWidget* second = QApplication::focusWidget();
        EXPECT_TRUE(second != first && (second == panel->selectButton() || second == panel->cancelButton()))
            << "Tab did not reach the other button";
        typed(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), first);
        if (first != panel->cancelButton())
            typed(Qt::Key_Tab);
        reached = QApplication::focusWidget() == panel->cancelButton();
        EXPECT_TRUE(reached) << "Cancel is out of the keyboard's reach";
        // Meta+Down with Cancel holding the keys steps to the older place, Meta+Up back to the
        // newer one; the keys stay on Cancel.
        auto* history = dynamic_cast<ZEVMarkHistoryViewer*>(space()->markHistoryViewer());
        ASSERT_NE(history, nullptr);
        ASSERT_EQ(history->scannIndex(), 1);
        typed(Qt::Key_Down, Qt::MetaModifier);
        advance(0.5);
        EXPECT_EQ(history->scannIndex(), 2) << "Meta+Down on Cancel stepped nowhere";
        expectWeek(range(), "the oldest place shown");
        EXPECT_EQ(QApplication::focusWidget(), panel->cancelButton()) << "the arrow moved the keys";
        typed(Qt::Key_Up, Qt::MetaModifier);
        advance(0.5);
        EXPECT_EQ(history->scannIndex(), 1) << "Meta+Up on Cancel stepped nowhere";
        expectRange(range(), start, "the older place shown again");
        EXPECT_EQ(QApplication::focusWidget(), panel->cancelButton()) << "the arrow moved the keys";
        if (panel->isVisible())
            typed(Qt::Key_Space);
        // Whatever key failed, the panel ends here.
        if (panel->isVisible())
            panel->buttonSelect();
    }));
    EXPECT_TRUE(reached);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    advance(0.5);
    expectWeek(range(), "Space on Cancel returns to where the stroll began");
}

// The History menu offers a step only where there is one: Back and Clear History wait for a place
// older than the current one (Back only sounded, and clearing left the one place as it was), and
// Forward, whose newer places lie within the stroll's panel, is never one the menu can take.
TEST_F(HistoryPanel, BackAndClearHistoryAreOfferedWithAnOlderPlaceAndForwardNeverFromTheMenu)
{
    startWithTheBar();
    const auto offered = [this] {
        std::map<std::string, bool> items;
        QMenu* m = openMenu(KELMainMenu::kMenuHistory);
        if (!m)
            return items;
        for (const char* title : {"Back", "Forward", "Clear History"})
            if (QAction* a = itemTitled(m, QString::fromLatin1(title)))
                items[title] = a->isEnabled();
        m->close();
        pump();
        return items;
    };
    const auto marks = [this] { return space()->markHistoryViewer()->markObjects().size(); };
    if (marks() > 1)
        chooseMenuItemTitled(KELMainMenu::kMenuHistory, QStringLiteral("Clear History"));
    ASSERT_EQ(marks(), 1u);
    using Items = std::map<std::string, bool>;
    EXPECT_EQ(offered(), (Items{{"Back", false}, {"Clear History", false}, {"Forward", false}}));

    startAndWeek();
    ASSERT_GE(marks(), 2u);
    EXPECT_EQ(offered(), (Items{{"Back", true}, {"Clear History", true}, {"Forward", false}}));
    chooseMenuItemTitled(KELMainMenu::kMenuHistory, QStringLiteral("Clear History"));
    EXPECT_EQ(marks(), 1u);
    EXPECT_EQ(offered(), (Items{{"Back", false}, {"Clear History", false}, {"Forward", false}}));
}

} // namespace
} // namespace e2e
